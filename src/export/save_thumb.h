#pragma once
// "Save As Thumbnails": the contact-sheet dialog, and the two outputs made from the strip's
// frames directly, the contact sheet and the desktop wallpaper. All of them read the
// frames from the strip's model.
#include <QDialog>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;
class TCancellableWork;
class TThumbsModel;
class TUpDown;

// What the sheet shows besides the frames, and how its rows are found.
struct TSheetOptions {
  bool LabelPlayTime = false;  // each frame's play time under its cell, and a header line
  bool FitAllFrames = false;   // rows from the number of frames, so that every frame is on it
};

class TFormSaveThumb : public QDialog {
  Q_OBJECT
 public:
  // The dialog deletes itself when it closes. Frames: the strip's model.
  TFormSaveThumb(TThumbsModel* Frames, QWidget* owner);

  QLabel* Label3;
  QRadioButton* Rb_allframes;
  QRadioButton* Rb_selected;
  QLabel* Label1;
  QLabel* Label2;
  QLineEdit* TeEdit_imgw;
  TUpDown* UpDown_Width;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* TeEdit_rows;
  TUpDown* UpDownRows;
  QLabel* Label6;
  QLineEdit* TeEdit_columns;
  TUpDown* UpDownColumns;
  QCheckBox* CheckBoxLabelTime;  // "Label with play time", off at first
  QCheckBox* CheckBoxFitAll;     // "Fit all frames", off at first; the rows box then rests
  QLabel* LabelLeftOut;          // how many frames the rows and columns leave out
  QPushButton* btn_save;
  QPushButton* btn_cancel;
  QProgressBar* ProgressBar1;

  void FormShow();
  void btn_saveClick();
  void btn_cancelClick();
  // Shows how many frames of the chosen source do not fit (hidden when all fit).
  void UpdateLeftOut();
  // With "Fit all frames" on, the resting rows box shows the rows the sheet will have;
  // then the left-out note.
  void UpdateRowsAndLeftOut();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  qsizetype SourceCount() const;  // frames of the chosen source
  TThumbsModel* FFrames;
  bool FBusy = false;
  QString FTypedRows;  // the rows box's number while "Fit all frames" shows its own
};

// The save dialog of the contact sheet: returns false when cancelled, else the chosen
// name and the filter (0 JPEG, 1 BMP, 2 PNG). Tests replace it; an empty one restores the
// default.
using TSheetFileChooser = std::function<bool(QWidget* owner, QString* fileName, int* filter)>;
void SetSheetFileChooser(TSheetFileChooser chooser);

// The contact sheet of the strip's model Frames: the frames (all in strip order, or the selected ones in
// selection order) composed Rows x Columns into a sheet ImgWidth wide with Margin pixels
// around the cells, saved under a name asked from the user as JPEG (quality 90), a 24-bit
// BMP or PNG (as its extension or else the filter says), then opened in the default viewer. Failures are shown as message boxes.
// With Options.FitAllFrames the rows are computed from the frames and Rows is not used;
// with Options.LabelPlayTime the sheet carries the header line and each frame's time.
// With Work, composing moves the bar through it and can be cancelled: KcCancelled then
// comes out of SaveAsThumb and no file is written.
void SaveAsThumb(TThumbsModel* Frames, bool All, int Rows, int Columns, int ImgWidth, QProgressBar* PB, int Margin,
                 const TSheetOptions& Options = TSheetOptions(), TCancellableWork* Work = nullptr);

// The wallpaper command on the strip's model Frames: the first-selected frame, written as a BMP into the
// documents folder, becomes the desktop wallpaper in style nStyle (0 tile, 1 centre,
// 2 stretch).
void SetWallpaper(TThumbsModel* Frames, int nStyle);
