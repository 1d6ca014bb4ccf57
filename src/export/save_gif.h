#pragma once
// The "Save As GIF Image" dialog: which frames, the size, delay, loops, grey and
// transparency; "Save" asks for a file name, builds the animation with TVLGIF, writes
// it and offers the preview page.
#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;
class TThumbsModel;
class TUpDown;
class TVLLinePanel;

class TFormSaveGIF : public QDialog {
  Q_OBJECT
 public:
  // strip: the frame strip whose frames are saved (the main window passes its
  // Thumbnails->Model()); the dialog only reads it.
  TFormSaveGIF(TThumbsModel* strip, QWidget* parent = nullptr);
  ~TFormSaveGIF() override;

  TVLLinePanel* panel_source_frame;
  QLabel* Label3;
  QRadioButton* Rb_allframes;
  QRadioButton* Rb_selected;
  TVLLinePanel* VLLinePanel1;
  QLabel* Label4;
  QLabel* Label1;
  QLineEdit* Edit_width;
  TUpDown* UpDown_Width;
  QLabel* Label2;
  QLineEdit* Edit_Height;
  TUpDown* UpDownHeight;
  QCheckBox* CheckBoxCP;
  QLabel* ImageCP;
  QLabel* lb_framedelay;
  QLineEdit* edit_delay;
  TUpDown* UpDown_Delay;
  QLabel* lb_millisecond;
  QLabel* lb_loops;
  QLineEdit* edit_loops;
  TUpDown* UpDown_Loops;
  QLabel* lb_zero;
  QCheckBox* CheckBoxGray;
  QCheckBox* CheckBoxTransColor;
  QLabel* lb_quality;
  QSlider* TrackBarQuality;      // 1 (smallest file) to 100 (closest to the frames); colour output
  QLabel* lb_quality_value;
  QCheckBox* CheckBoxFrameDiff;  // store frames as differences (smaller file)
  QLabel* lb_estimate;           // the expected file size
  TVLLinePanel* panel_bottom;
  QPushButton* Btn_Save;
  QPushButton* Btn_Cancel;
  QProgressBar* ProgressBar1;

  // The steps that talk to the user; tests replace them.
  // Returns the chosen file name, or an empty text when the user cancels.
  std::function<QString(const QString& startFolder)> AskFileName;
  // The completion box: true for OK.
  std::function<bool()> AskComplete;

  void FormShow();
  void Edit_widthChange();
  void Edit_HeightChange();
  void CheckBoxCPClick();
  void TrackBarQualityChange();
  void Btn_SaveClick();
  void Btn_CancelClick() { close(); }

  // The ".gif" rule: a name whose extension is not ".gif" (in any case) gets ".gif" added.
  static QString WithGifExtension(const QString& name);
  // round(v / frameWidth * frameHeight), halves to even; false on a floating-point error.
  static bool ProportionalSize(int32_t v, int frameWidth, int frameHeight, int32_t& result);

  // The size estimate: worked out on a thread of its own a moment after the settings
  // change. EstimatedBytes is -1 until one is done for the current settings.
  qint64 EstimatedBytes() const { return FEstimatedBytes; }
  bool EstimateRunning() const { return FEstimateWatcher.isRunning() || FEstimateTimer.isActive(); }
  static constexpr int kEstimateDelayMs = 400;
  static constexpr int kEstimateStep = 8;  // every 8th frame is encoded for the estimate

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void ProportionalChange(QLineEdit* from, QLineEdit* to, int fromSize, int toSize);
  // The frames a save would write now (all frames or the selected ones, in that order).
  QList<class TThumbFrame*> FramesToSave() const;
  void ScheduleEstimate();
  void StartEstimate();
  void CancelEstimate();
  TThumbsModel* FStrip;
  bool FBusy = false;
  QTimer FEstimateTimer;
  QThreadPool FEstimatePool;
  QFutureWatcher<qint64> FEstimateWatcher;
  std::shared_ptr<std::atomic<bool>> FEstimateCancel;
  qint64 FEstimatedBytes = -1;
};
