#pragma once
// The Options dialog of a custom capture: every (M + 1)-th frame until N are taken, or one
// picture every X milliseconds while the video plays.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TClickLabel;
class TFrameCapture;

class TFormOptions : public QDialog {
  Q_OBJECT
 public:
  // capture: the main window, which the chosen capture is started on.
  TFormOptions(QWidget* owner, TFrameCapture* capture);

  QRadioButton* RB1;
  QRadioButton* RB2;
  QRadioButton* RB3;  // the first frame of every shot
  QLineEdit* Edit1;  // frames to capture (N)
  QLineEdit* Edit2;  // frames to skip between two (M)
  QLineEdit* Edit3;  // milliseconds (X)
  QLineEdit* Edit4;  // frames, one per shot
  TClickLabel* Label1;  // "Capture next "
  TClickLabel* Label2;  // "frames every "
  TClickLabel* Label3;  // "frames"
  TClickLabel* Label4;  // "Capture one frame every  "
  TClickLabel* Label5;  // "milliseconds"
  TClickLabel* Label6;  // "Capture the first frame of every shot until "
  TClickLabel* Label7;  // "frames"
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  void BtnOKClick();
  void BtnCancelClick();
  void Label2Click();  // selects the first mode
  void Label5Click();  // selects the second mode
  void Label6Click();  // selects the third mode

 private:
  TFrameCapture* FCapture;
};
