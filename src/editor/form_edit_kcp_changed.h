#pragma once
// The "Save" prompt shown when the frame editor closes with active recorded edits: write
// the edited picture back into its frame, repeat every active edit on every frame of the
// strip, or keep nothing.
#include <QDialog>
#include <QImage>

#include "editor/BatchReplay.h"

class QDomDocument;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TCancellableWork;

class TFormChanged : public QDialog, public TReplayActions {
  Q_OBJECT
 public:
  explicit TFormChanged(QWidget* owner = nullptr);

  // What the prompt works on: the editor's action document and picture, the 1-based
  // position of the frame shown, and the strip's frames. None of them is owned.
  void Init(const QDomDocument* actionXML, const QImage& picture, int thumbIndex, TFrameAccess* frames);

  void BtnOKClick();
  // Each applies one action to every frame of the strip, moving the progress bar.
  void DoBatchCrop(const TCropParam& Value) override;
  void DoBatchResize(int Width, int Height) override;
  void DoBatchTextWM(const TTextWMParams& Params) override;
  void DoBatchImgWM(int X, int Y, int Width, int Height, int Alpha, const QString& ImgWM) override;

  QLabel* LabelPosition = nullptr;
  QRadioButton* RBSave = nullptr;
  QRadioButton* RBSaveAll = nullptr;
  QRadioButton* RBNotSave = nullptr;
  QPushButton* BtnOK = nullptr;
  QPushButton* BtnCancel = nullptr;  // shown while the replay runs; stops it
  QProgressBar* TeProgressBar1 = nullptr;

  int ThumbIndex = 0;
  // True while a replay runs (the prompt cannot be closed then).
  bool Replaying() const { return FReplaying; }

 protected:
  void closeEvent(QCloseEvent* e) override;
  void reject() override;

 private:
  void progress(int position, int maximum);
  const QDomDocument* FActionXML = nullptr;
  QImage FPicture;
  TFrameAccess* FFrames = nullptr;
  bool FReplaying = false;
  TCancellableWork* FWork = nullptr;  // the replay under way
};

extern TFormChanged* FormChanged;  // set while the prompt is shown
