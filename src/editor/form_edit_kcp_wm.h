#pragma once
// The frame editor's text and image watermark tools: their panels and their handlers. A
// confirmed watermark is sent as an edit request, which the window commits; the tools never
// reach into the window. The editor window calls SetupWatermarkTools once, after its own
// controls and layers exist.
#include <QFrame>
#include <QImage>
#include <QObject>

#include "editor/BatchReplay.h"
#include "editor/EditorTools.h"
#include "editor/watermark_panels.h"

class QAction;
class QMenu;
class TFormEditKCP;

class TWatermarkTools : public QObject {
  Q_OBJECT
 public:
  // The tools fill the two (empty) panels and the image watermark's menu, and work on the
  // canvas. parent is the editor window.
  TWatermarkTools(const TEditorCanvas& Canvas, QFrame* PanelTextWM, QFrame* PanelImgWM, QMenu* PopupMenuImgWM,
                  QObject* parent);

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

  // ---- the window's notifications -----------------------------------------------------
  // The window opens on a frame: the font list is filled.
  void WindowOpening();
  // A tool panel has slid in: its transparency bar and then its OK button take the focus.
  void PanelShown(QFrame* Panel);
  // The window closes: a text preview that was never confirmed is taken back.
  void WindowClosing();

  TTextWMPanel* TextPanel = nullptr;
  TImgWMPanel* ImgPanel = nullptr;
  QAction* ItemMergeWM = nullptr;
  QAction* ItemDeleteWM = nullptr;

 signals:
  // A confirmed text watermark or a merged image watermark.
  void EditRequested(const TEditRequest& Request);
  // A tool is about to start: the window ends the crop and resize tools (CancelTools).
  void ToolStarting();
  // Slide a tool panel in (show) or out.
  void PanelSlideRequested(QFrame* Panel, bool show);
  // The rubber band readout is to be cleared.
  void ReadoutChanged(const QString& Text);

 private:
  QImage& Picture() const { return FCanvas.Picture(); }
  QWidget* Owner() const { return FCanvas.View->window(); }
  TEditorCanvas FCanvas;
  QFrame* FPanelTextWM;
  QFrame* FPanelImgWM;
  bool FTextRunning = false;
};

// Builds the tools into the editor window, connects them to it and returns them (owned by
// the window).
TWatermarkTools* SetupWatermarkTools(TFormEditKCP* form);
// The tools of an editor window (nullptr when it has none).
TWatermarkTools* WatermarkToolsOf(TFormEditKCP* form);
