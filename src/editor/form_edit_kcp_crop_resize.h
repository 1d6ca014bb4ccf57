#pragma once
// The frame editor's crop and resize tools ("Crop", "Resize" and the "%" menu): the crop
// rubber band, the resize layer under its rubber band, the rubber bands' resizing rules and
// their readout. A completed crop or resize is sent as an edit request, which the window
// commits; the tools never reach into the window.
#include <QObject>

#include "editor/EditorTools.h"

class QMenu;
class QPushButton;
class QToolButton;
class TFormEditKCP;

// The window's controls these tools drive.
struct TCropResizeControls {
  QPushButton* BtnCrop = nullptr;
  QToolButton* ImageCrop = nullptr;  // stands in for BtnCrop while the crop runs
  QPushButton* BtnResize = nullptr;
  QToolButton* ImageResize = nullptr;  // stands in for BtnResize while the resize runs
  QPushButton* BtnResize_1 = nullptr;
  QMenu* PopupMenuResize_1 = nullptr;
};

class TCropResizeTools : public QObject {
  Q_OBJECT
 public:
  TCropResizeTools(const TEditorCanvas& Canvas, const TCropResizeControls& Controls, QObject* parent);

  // ---- crop ------------------------------------------------------------------------
  void BtnCropClick();
  void ImageCropClick();
  void BeginCrop();
  void ApplyCrop();
  void EndCropMode();
  // ---- resize ----------------------------------------------------------------------
  void BtnResizeClick();
  void ImageResizeClick();
  void BeginResize();
  void ApplyResize();
  // Ends the resize without putting the picture back (every cancel path does that).
  void EndResizeMode();
  // Ends the crop; a running resize is cancelled with the picture restored.
  void CancelTools();
  // ---- percent resize --------------------------------------------------------------
  void BtnResize_1Click();
  void PPMenuResize_1Click(QObject* Sender);
  // ---- rubber bands ----------------------------------------------------------------
  void RubberbandResizing(TRubberbandLayer* Sender, const TFloatRect& OldLocation, TFloatRect& NewLocation,
                          TRBDragState DragState, Qt::KeyboardModifiers Shift);
  void RubberbandChanged();
  void ShowRubberbandInfo(bool ShowPos, bool ShowSize);
  void ClearRubberbandInfo() { emit ReadoutChanged(QString()); }

 signals:
  // A completed crop or resize.
  void EditRequested(const TEditRequest& Request);
  // The rubber band readout (empty: cleared) and the hint of the running tool (empty:
  // cleared).
  void ReadoutChanged(const QString& Text);
  void HintChanged(const QString& Text);

 private:
  QImage& Picture() const { return FCanvas.Picture(); }
  bool ResizeRunning() const { return FCanvas.ResizeLayer->Visible() || FCanvas.ResizeBand->Visible(); }
  TEditorCanvas FCanvas;
  TCropResizeControls FControls;
};

// Builds the tools into the editor window and connects their requests and texts to it.
TCropResizeTools* SetupCropResizeTools(TFormEditKCP* form);
