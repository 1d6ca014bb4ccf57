#pragma once
// "Export captured frames": writes the frames of the strip, all or the selected ones, as
// numbered JPG, BMP, GIF or PNG files.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;
class TThumbsModel;
class TVLLinePanel;

class TFormExportFrames : public QDialog {
  Q_OBJECT
 public:
  // The dialog deletes itself when it closes (show it with exec() or open()).
  TFormExportFrames(TThumbsModel* strip, QWidget* owner);
  ~TFormExportFrames() override;

  TVLLinePanel* PanelSrcFrame;
  QLabel* Label3;
  QRadioButton* RBAll;
  QRadioButton* RBSelect;
  QPushButton* BtnOutFolder;
  QLineEdit* EditOutputFolder;
  QLabel* Label1;
  QLineEdit* EditFileName;
  QLineEdit* EditFileCount;
  QLabel* Label2;
  QLabel* Label4;
  QComboBox* CBFileFormat;
  // "Name by play time": files named after each frame's time in its video (off at first).
  QCheckBox* CheckBoxNameByTime;
  // "Name by frame number": files named after each frame's number in its video (off at
  // first; the two naming boxes exclude each other).
  QCheckBox* CheckBoxNameByFrame;
  QWidget* PanelJPGQuality;
  QLabel* Label5;
  QSlider* TrackBarQuality;
  QLabel* LabelQuality;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;
  QProgressBar* TeProgressBar;

  // The folder browser; returns the chosen folder or an empty text. Tests replace it.
  std::function<QString(QWidget* owner)> ChooseFolder;

  void FormShow();
  void BtnOutFolderClick();
  void CBFileFormatChange();
  void TrackBarQualityChange();
  void BtnOKClick();
  void BtnCancelClick();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  TThumbsModel* FStrip;
};

// The dialog now open (or last opened) from the main window's "Export Captured Frames";
// cleared when that dialog goes.
extern TFormExportFrames* FormExportFrames;
