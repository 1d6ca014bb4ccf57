#pragma once
// The frame editor's text and image watermark tools: their panels, their handlers and the
// "Save" prompt shown when the editor closes. The editor window calls SetupWatermarkTools
// once, after its own controls and layers exist.
#include <QImage>
#include <QObject>

#include "editor/BatchReplay.h"
#include "editor/watermark_panels.h"

class QAction;
class TFormEditKCP;

// The strip's frames as the editor reaches them (1-based there, 0-based here).
class TEditorFrames : public TFrameAccess {
 public:
  explicit TEditorFrames(TFormEditKCP* form) : FForm(form) {}
  int ItemsCount() const override;
  QImage Bitmap(int index) const override;
  void SetBitmap(int index, const QImage& img) override;

 private:
  TFormEditKCP* FForm;
};

class TWatermarkTools : public QObject {
  Q_OBJECT
 public:
  explicit TWatermarkTools(TFormEditKCP* form);

  // ---- text watermark ----------------------------------------------------------------
  void BtnAddTextWMClick();
  void RenderTextPreview();
  void BtnTextWMOKClick();
  void BtnTextWMCancelClick();
  // True from "Add Text Watermark" until OK or Cancel.
  bool TextToolRunning() const { return FTextRunning; }

  // ---- image watermark ---------------------------------------------------------------
  void BtnAddImgWMClick();
  void BtnOpenImgFileClick();
  // The part of BtnOpenImgFileClick after the dialog: load the file and show it pending.
  // A file that cannot be read shows an error and leaves nothing pending.
  void OpenImageFile(const QString& fileName);
  void ShowImageWatermark(const QImage& B);
  void TrackBarImgWmTransChange();
  void MergeImageWatermark();
  void DiscardImageWatermark();
  void BtnImgWMOKClick();
  void BtnImgWMCancelClick();
  bool ImageWatermarkPending() const;

  // ---- closing -----------------------------------------------------------------------
  // The "Save" prompt, modal, owned by the editor window.
  void ShowSavePrompt();

  TFormEditKCP* Form;
  TTextWMPanel* TextPanel = nullptr;
  TImgWMPanel* ImgPanel = nullptr;
  QAction* ItemMergeWM = nullptr;
  QAction* ItemDeleteWM = nullptr;

 private:
  bool FTextRunning = false;
};

// Builds the tools into the editor window and returns them (owned by the window).
TWatermarkTools* SetupWatermarkTools(TFormEditKCP* form);
// The tools of an editor window (nullptr when it has none).
TWatermarkTools* WatermarkToolsOf(TFormEditKCP* form);
