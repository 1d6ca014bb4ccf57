#pragma once
// The Settings dialog: whether captured frames carry the play time, and whether the windows
// take the desktop's look (applied at once and kept in the preferences file).
#include <QDialog>

class QCheckBox;
class QPushButton;
class TClickLabel;

class TFormSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSettings(QWidget* owner = nullptr);

  QCheckBox* CheckBoxAddWatermark;
  TClickLabel* LabelAddWatermark;
  QCheckBox* CheckBoxDesktopLook;
  TClickLabel* LabelDesktopLook;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  void FormCreate();
  void BtnOKClick();
  void BtnCancelClick();
  void LabelAddWatermarkClick();
  // Puts the chosen look on the running application and the main window, and stores it;
  // a failure to store is shown (the look stays for this run).
  void ApplyDesktopLook(bool on);
};

extern TFormSettings* FormSettings;
