#pragma once
// The frame editor window: one frame picture in a layered view with crop, resize, text and
// image watermark tools, an undo history of pictures and the edit action document.
#include <QDialog>
#include <QFrame>
#include <QImage>

#include "editor/ActionDocument.h"
#include "editor/BatchReplay.h"
#include "editor/Bitmap32History.h"
#include "editor/ImageView.h"
#include "editor/form_edit_kcp_crop_resize.h"

class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TThumbnails;
class TThumbFrame;
class TThumbsModel;

class TFormEditKCP : public QDialog {
  Q_OBJECT
 public:
  // FormCreate: the controls, the five layers (hidden, mouse events off), FTmpBMP, BMPHistory.
  explicit TFormEditKCP(QWidget* parent = nullptr);
  ~TFormEditKCP() override;

  // Called once by the strip before the window is shown modally: BMP is the frame's image
  // (copied, not held), Index its 1-based position, Thumbs the strip (null: no strip). The
  // editor reaches the frames through the strip's model and follows its changes.
  void FormInit(const QImage& BMP, int Index, TThumbnails* Thumbs);
  // The same with the desktop size given (tests; FormInit takes the screen's).
  void FormInit(const QImage& BMP, int Index, TThumbnails* Thumbs, QSize desktop);

  void ShowInfoOnStatusBar(const QString& Value);
  void ClearStatusBar();

  // ---- used by the tools ----------------------------------------------------------
  void UpdateUndoRedoButtons();
  void ShowFrameInfo();
  void HoldMainPanel();
  void ReleaseMainPanel();
  // The one receiver of the tools' edit requests: the picture becomes the request's, its
  // action is recorded in ActionXML, a copy goes to the history, and the Undo and Redo
  // buttons and the frame information follow.
  void CommitEdit(const TEditRequest& Request);
  // The rubber band readout in LabelBottom2 (empty: cleared).
  void ShowReadout(const QString& Text);
  // What the tools draw on: the view, its five layers and FTmpBMP.
  TEditorCanvas Canvas() {
    return {Image1, FCropRBLayer, FResizeLayer, FResizeRBLayer, FImgWMLayer, FImgWMRBLayer, &FTmpBMP};
  }

  // ---- the edit action document ------------------------------------------------------
  void CreateActionDocument() { ActionXML.CreateActionDocument(); }
  void DeactivateLastAction() { ActionXML.DeactivateLastAction(); }
  void ReactivateNextAction() { ActionXML.ReactivateNextAction(); }
  int ActiveActionCount() const { return ActionXML.ActiveActionCount(); }

  // ---- crop and resize (the tools of editor/form_edit_kcp_crop_resize.h) -------------
  TCropResizeTools* CropResize = nullptr;
  void CancelTools() { CropResize->CancelTools(); }
  void EndCropMode() { CropResize->EndCropMode(); }
  void EndResizeMode() { CropResize->EndResizeMode(); }
  void ShowRubberbandInfo(bool ShowPos, bool ShowSize) { CropResize->ShowRubberbandInfo(ShowPos, ShowSize); }
  void ClearRubberbandInfo() { ShowReadout(QString()); }
  void BtnCropClick() { CropResize->BtnCropClick(); }
  void ImageCropClick() { CropResize->ImageCropClick(); }
  void BeginCrop() { CropResize->BeginCrop(); }
  void ApplyCrop() { CropResize->ApplyCrop(); }
  void BtnResizeClick() { CropResize->BtnResizeClick(); }
  void ImageResizeClick() { CropResize->ImageResizeClick(); }
  void BeginResize() { CropResize->BeginResize(); }
  void ApplyResize() { CropResize->ApplyResize(); }
  void BtnResize_1Click() { CropResize->BtnResize_1Click(); }
  void PPMenuResize_1Click(QObject* Sender) { CropResize->PPMenuResize_1Click(Sender); }
  void RubberbandResizing(TRubberbandLayer* Sender, const TFloatRect& OldLocation, TFloatRect& NewLocation,
                          TRBDragState DragState, Qt::KeyboardModifiers Shift) {
    CropResize->RubberbandResizing(Sender, OldLocation, NewLocation, DragState, Shift);
  }
  void RubberbandChanged() { CropResize->RubberbandChanged(); }

  // ---- window handlers ---------------------------------------------------------------
  void FormShow();
  void BtnPreviousClick();
  void BtnNextClick();
  void BtnUndoClick();
  void BtnRedoClick();
  // Enter and Esc; true when the key was consumed.
  bool FormShortCut(int key);
  // Chooses the view's menu for a right click; returns the menu (nullptr: none).
  QMenu* Image1MouseDown(Qt::MouseButton Button);
  // The close query: with active actions, the "Save" prompt decides what is written back.
  void FormCloseQuery();
  // The "Save" prompt (TFormChanged), modal, owned by the window, on the strip's frames.
  virtual void ShowSavePrompt();

  // The picture shown (the view's bitmap).
  QImage& Picture() { return Image1->Bitmap(); }
  // Ctrl+C: the picture shown goes to the clipboard at its own size.
  void CopyPicture();

  // ---- the panel slides --------------------------------------------------------------
  // Start sliding a tool panel (PanelTextWM or PanelImgWM) in over the button panel, or out.
  void StartShowPanel(QFrame* Panel);
  void StartHidePanel(QFrame* Panel);
  void TimerShowPanelTextWMTimer();
  void TimerHidePanelTextWMTimer();
  void TimerShowPanelImgWMTimer();
  void TimerHidePanelImgWMTimer();

  // ---- controls ----------------------------------------------------------------------
  QFrame* PanelBtn = nullptr;
  QPushButton* BtnPrevious = nullptr;
  QPushButton* BtnNext = nullptr;
  QPushButton* BtnCrop = nullptr;
  QToolButton* ImageCrop = nullptr;
  QPushButton* BtnResize = nullptr;
  QPushButton* BtnResize_1 = nullptr;
  QToolButton* ImageResize = nullptr;
  QPushButton* BtnAddTextWM = nullptr;
  QPushButton* BtnAddImgWM = nullptr;
  QPushButton* BtnUndo = nullptr;
  QPushButton* BtnRedo = nullptr;
  // The watermark tools' panels: empty here; the watermark tools fill them.
  QFrame* PanelTextWM = nullptr;
  QFrame* PanelImgWM = nullptr;
  QFrame* PanelMain = nullptr;
  QScrollArea* ImageScroll = nullptr;  // scrolls Image1 when the picture is larger than the room
  TImageView* Image1 = nullptr;
  QLabel* LabelBottom1 = nullptr;
  QLabel* LabelBottom2 = nullptr;
  QLabel* LabelBottom3 = nullptr;
  QMenu* PopupMenuCrop = nullptr;
  QMenu* PopupMenuResize = nullptr;
  QMenu* PopupMenuImgWM = nullptr;  // its items come with the image watermark tool
  QMenu* PopupMenuResize_1 = nullptr;
  QTimer* TimerShowPanelTextWM = nullptr;
  QTimer* TimerHidePanelTextWM = nullptr;
  QTimer* TimerShowPanelImgWM = nullptr;
  QTimer* TimerHidePanelImgWM = nullptr;

  // ---- state -------------------------------------------------------------------------
  int FHoldedW = 0;
  bool FMainHeld = false;
  TRubberbandLayer* FCropRBLayer = nullptr;
  TBitmapLayer* FResizeLayer = nullptr;
  TRubberbandLayer* FResizeRBLayer = nullptr;
  TBitmapLayer* FImgWMLayer = nullptr;
  TRubberbandLayer* FImgWMRBLayer = nullptr;
  QImage FTmpBMP;
  TBitmap32History BMPHistory;
  TThumbnails* ThumbBox = nullptr;
  TThumbsModel* ThumbsModel = nullptr;  // ThumbBox's model: the frames the editor reads and writes
  int ThumbIndex = 0;
  TActionDocument ActionXML;

  // ---- the strip ---------------------------------------------------------------------
  // Number of frames of the strip's model, and frame n (1-based) in its own pixel format.
  // Virtual so that a window can be driven without a strip.
  virtual int FrameCount() const;
  virtual QImage FrameImage(int n) const;
  // Writes Picture into frame n (1-based) through the strip's model (its tile follows).
  virtual void SetFrameImage(int n, const QImage& Picture);

  // The width a left panel has (or slides to); 0 when it is hidden away.
  int PanelWidth(QFrame* Panel) const;

 signals:
  // FormInit is setting the window up for a frame (the text tool fills its font list).
  void Opening();
  // A tool panel has slid in (its tool focuses its controls).
  void PanelShown(QFrame* Panel);
  // The window is closing: the tools drop what was never confirmed (a text preview), so
  // that the "Save" prompt cannot write it.
  void Closing();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // Widens a fixed status field to what its text needs (never below DesignWidth).
  void FitStatusField(QLabel* Field, int DesignWidth);
  void fitButtonColumn();
  int FBtnX = 30;  // left of the button column
  void layoutPanels();
  void setPanelWidth(QFrame* Panel, int w);
  void slideShowTick(QFrame* Panel, QTimer* Timer);
  void slideHideTick(QFrame* Panel, QTimer* Timer);
  void enableNavigation();
  void showPicture(const QImage& img);
  // Binds the window to the strip's model: the navigation follows the number of frames,
  // and an unedited view follows a new picture of the frame it shows.
  void bindStrip(TThumbnails* Thumbs);
  void frameChanged(TThumbFrame* f);
  QWidget* FClient = nullptr;  // holds the left panels and PanelMain
  QFrame* FBottomBar = nullptr;
  bool FClosing = false;
};

// The strip's frames as the editor reaches them (1-based there, 0-based here): what the
// "Save" prompt writes back into and replays on.
class TEditorFrames : public TFrameAccess {
 public:
  explicit TEditorFrames(TFormEditKCP* form) : FForm(form) {}
  int ItemsCount() const override { return FForm->FrameCount(); }
  QImage Bitmap(int index) const override { return FForm->FrameImage(index + 1); }
  void SetBitmap(int index, const QImage& img) override { FForm->SetFrameImage(index + 1, img); }

 private:
  TFormEditKCP* FForm;
};

// The application's current editor window (set while one is open), which the "Save"
// prompt's replay works with.
extern TFormEditKCP* FormEditKCP;

// Opens the editor on frame Index (1-based) of the strip, modally; returns when it closed.
void OpenFrameEditor(TThumbnails* Thumbs, int Index, QWidget* owner);
// Makes the strip's ways into the editor (double click on a tile, the menu's "Edit") open
// it; called once by whoever creates the strip.
void ConnectFrameEditor(TThumbnails* Thumbs);
// The main window's Edit button: the first-selected frame, or "No Captured Frames Selected".
void EditSelectedFrames(TThumbnails* Thumbs, QWidget* owner);
