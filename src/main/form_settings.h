#pragma once
// The Settings dialog: whether captured frames carry the play time.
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
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

  void FormCreate();
  void BtnOKClick();
  void BtnCancelClick();
  void LabelAddWatermarkClick();
};

extern TFormSettings* FormSettings;
