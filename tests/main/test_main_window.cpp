// The main window with the real player on a generated video whose frames carry their
// index: opening, playing, seeking, the play-state rules and every kind of capture.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QAbstractItemView>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <fnmatch.h>
#include <functional>

#include "app/folders.h"
#include "app/kcp_common.h"
#include "app/play_time.h"
#include "app/program_info.h"
#include "controls/VLImgBtn.h"
#include "desktop/message_box.h"
#include "main/form_options.h"
#include "main/form_settings.h"
#include "main/theme.h"
#include "export/form_export_frames.h"
#include "export/setwallpaper.h"
#include "main/main_layout.h"
#include "main/main_widgets.h"
#include "main/unit_main.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "strip/thumbnails.h"
#include "main_window_fixture.h"
#include "numbered_video.h"
#include "support/testenv.h"

namespace {

QString VideoFolder() { return QString(KC_BINARY_DIR) + "/testvideos-main"; }

QString IndexVideo() { return NumberedVideo(VideoFolder() + "/index25_v1.mp4", 10, 3); }

// Delivers what the player and the window have posted until now. A paused player posts no
// more playback pictures (pausing takes back those posted but not yet shown), and a capture
// that has ended asks for nothing more: after this, what is on screen stays.
void Deliver() { QCoreApplication::processEvents(); }

std::vector<int> StripIndices(TThumbnails* strip) {
  std::vector<int> v;
  for (TThumbItem* item : strip->ThumbsList()) v.push_back(ReadFrameIndex(item->Bitmap()));
  return v;
}

std::vector<int> Range(int from, int count, int step = 1) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(from + i * step);
  return v;
}

// Cancels every modal dialog that opens while it lives.
struct CloseModalDialogs {
  QTimer Timer;
  CloseModalDialogs() {
    QObject::connect(&Timer, &QTimer::timeout, [] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    });
    Timer.start(50);
  }
};

class MainWindow : public TMainWindowTest {
 protected:
  static void SetUpTestSuite() { OpenSuite(IndexVideo()); }
  void SetUp() override {
    Settings->AddTimeWatermark = false;
    TFormMain::ChooseVideoFile = [](QWidget*, const QString&) { return Video; };
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
  }
  // Opens the video and lets it play until frame `until` is shown.
  void OpenAndPlay(int until = 10) {
    W->BtnOpenClick();
    ASSERT_TRUE(W->FFPlayer1->IsOpen());
    ASSERT_TRUE(WaitFor([&] { return Shown() >= until; }));
  }
  // Starts a custom capture through the Options dialog, filled in by `fill`.
  void CustomCapture(const std::function<void(TFormOptions*)>& fill, int* shownAtStart = nullptr) {
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<TFormOptions*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      // The window has had the pause reported (a later report would end a timed capture).
      WaitFor([&] { return W->FFPlayer1->Paused() && W->BtnPlay->Enabled(); });
      Deliver();
      if (shownAtStart) *shownAtStart = Shown();
      fill(dlg);
      dlg->BtnOK->click();
    });
    W->BtnCustomCaptureClick();
  }

};

}  // namespace

// Runs first: the first open command of the process extracts and loads the libraries.
TEST_F(MainWindow, FirstOpenExtractsTheLibrariesBeforeTheDialog) {
  ASSERT_FALSE(TFFPlayer::AVLibLoaded());
  QStringList atDialog;
  TFormMain::ChooseVideoFile = [&](QWidget*, const QString&) {
    atDialog = QDir(KcpDataFolder()).entryList(QDir::Files);
    return Video;
  };
  W->BtnOpenClick();
#ifdef KC_SYSTEM_MEDIA
  EXPECT_TRUE(atDialog.isEmpty()) << "linked from the system, nothing is extracted: " << atDialog.join(",").toStdString();
#else
  EXPECT_GE(atDialog.size(), 7) << atDialog.join(",").toStdString();
#endif
  EXPECT_TRUE(TFFPlayer::AVLibLoaded());
  EXPECT_EQ(W->FVideoFileName, Video);
  EXPECT_EQ(Settings->OpenVideoFilePath, VideoFolder());
  EXPECT_EQ(W->Thumbnails->SrcVideoFileName(), "index25_v1.mp4");
  EXPECT_EQ(W->FDuration / 100000, 100);  // 10 s
  EXPECT_EQ(W->TeTrackBar1->maximum(), int(W->FDuration / 10000));
  ASSERT_TRUE(WaitFor([&] { return W->BtnPause->Enabled(); }));
  EXPECT_FALSE(W->BtnPlay->Enabled());
  EXPECT_TRUE(W->BtnStop->Enabled());
  EXPECT_TRUE(W->BtnStep->Enabled());
  ASSERT_TRUE(WaitFor([&] { return Shown() >= 5; }));
  EXPECT_TRUE(W->LabelTime->text().endsWith(" / 00:10.000")) << W->LabelTime->text().toStdString();

  // A second open command loads nothing; cancelling leaves the video playing.
  for (const QString& f : QDir(KcpDataFolder()).entryList(QDir::Files).mid(0, 1)) QFile::remove(KcpDataFolder() + f);
  TFormMain::ChooseVideoFile = [](QWidget*, const QString&) { return QString(); };
  W->BtnOpenClick();
  EXPECT_FALSE(W->FFPlayer1->Paused());
  EXPECT_TRUE(W->FFPlayer1->IsOpen());
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(MainWindow, RefusedFileShowsError501) {
  const QString dir = NewTestDir("refused");
  QFile bad(dir + "/Clip.Mkv");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("this is not a video");
  bad.close();
  TFormMain::ChooseVideoFile = [&](QWidget*, const QString&) { return bad.fileName(); };
  W->BtnOpenClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text,
            "Error 501, Open Video File Failure!\n" + bad.fileName() + ": not a video that can be played (not a media file).");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Error");
  EXPECT_TRUE(W->FVideoFileName.isEmpty());
  EXPECT_EQ(Settings->OpenVideoFilePath, dir);
  EXPECT_EQ(W->Thumbnails->SrcVideoFileName(), "Clip.Mkv");
}

TEST_F(MainWindow, Next10OnPlayingVideoTakesTheTenFramesAfterTheOneShown) {
  OpenAndPlay(10);
  const int s = Shown();
  W->BtnNext10Click();
  EXPECT_FALSE(W->BtnNext10->Enabled());
  ASSERT_TRUE(WaitFor([&] { return !W->CapturingByFrame; }));
  ASSERT_TRUE(WaitFor([&] { return Shown() == s + 11; })) << Shown();
  Deliver();
  EXPECT_EQ(StripIndices(W->Thumbnails), Range(s + 1, 10));
  EXPECT_EQ(Shown(), s + 11);
  EXPECT_TRUE(W->FFPlayer1->Paused());
  EXPECT_TRUE(W->BtnNext10->Enabled());
  EXPECT_FALSE(W->BtnStopCapture->Enabled());
  EXPECT_EQ(W->LabelTnsItems->text(), "select 0 pictures, total 10 pictures");
  // The captured pictures are exactly what was shown: the last one shown after it.
  W->BtnStepClick();
  ASSERT_TRUE(WaitFor([&] { return Shown() == s + 12; }));
}

TEST_F(MainWindow, GoToFrameInVideoShowsTheCapturedFrameAgain) {
  OpenAndPlay(10);
  ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->FrameCount() > 0; }));  // frame numbers known
  const int s = Shown();
  W->BtnNext10Click();
  ASSERT_TRUE(WaitFor([&] { return !W->CapturingByFrame; }));
  Deliver();
  ASSERT_EQ(StripIndices(W->Thumbnails), Range(s + 1, 10));
  TThumbsModel* m = W->Thumbnails->Model();
  for (int i = 0; i < 10; ++i) {
    const TFrameSource& src = m->Items(i)->Source;
    EXPECT_EQ(src.VideoFile, W->FFPlayer1->FileName());
    EXPECT_EQ(src.Duration, W->FFPlayer1->Duration());
    EXPECT_EQ(src.FrameNumber, s + 1 + i);
    if (i > 0) {
      EXPECT_GT(src.PTS, m->Items(i - 1)->Source.PTS);
    }
  }
  EXPECT_EQ(W->Thumbnails->Items(4)->toolTip(), "index25_v1.mp4, " +
                                                   FormatPlayTime(uint32_t(m->Items(4)->Source.PTS / 1000)) +
                                                   QStringLiteral(", frame %1").arg(s + 5));

  // The player moves elsewhere: on past the captured frames, then back before them.
  W->BtnPlayClick();
  ASSERT_TRUE(WaitFor([&] { return Shown() >= s + 40; }));
  for (int tile : {5, 10, 1}) {
    const TThumbFrame* f = m->Items(tile - 1);
    m->ClearAllSelected();
    m->SetItemSelected(m->Items(tile - 1), true);
    W->Thumbnails->UpdateGoToFrame();
    ASSERT_TRUE(W->Thumbnails->FmiGoToFrame->isEnabled()) << tile;
    W->Thumbnails->FmiGoToFrame->trigger();
    EXPECT_TRUE(W->FFPlayer1->Paused()) << tile;
    Deliver();  // nothing more arrives: the player stays on the frame
    EXPECT_EQ(W->FFPlayer1->CurrentPTS(), f->Source.PTS) << tile;
    EXPECT_EQ(W->FFPlayer1->CurrentFrame(), f->Bitmap) << "pixel for pixel, tile " << tile;
    EXPECT_EQ(Shown(), s + tile);
    if (tile == 10) W->KeyGoToStart();
  }

  // A picture pasted into the strip has no place in the video; a closed video has none.
  ASSERT_TRUE(W->Thumbnails->InsertPicture(m->Items(0)->Bitmap));
  m->ClearAllSelected();
  m->SetItemSelected(m->Items(0), true);
  W->Thumbnails->UpdateGoToFrame();
  EXPECT_FALSE(W->Thumbnails->FmiGoToFrame->isEnabled());
  m->ClearAllSelected();
  m->SetItemSelected(m->Items(3), true);
  W->BtnStopClick();
  ASSERT_TRUE(WaitFor([&] { return !W->FFPlayer1->IsOpen(); }));
  W->Thumbnails->UpdateGoToFrame();
  EXPECT_FALSE(W->Thumbnails->FmiGoToFrame->isEnabled());
}

// Real footage: a capture that runs into the end of the video says how far it came.
TEST_F(MainWindow, CaptureAtTheEndOfARealClipSaysWhyFramesAreMissing) {
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << qPrintable(why);
  W->OpenVideoFile(clips + "/vtest.avi");
  ASSERT_TRUE(W->FFPlayer1->IsOpen());
  ASSERT_GT(W->FFPlayer1->FrameRate(), 0);
  // Paused five or six frames before the end: Next 50 takes what is left and says so.
  W->FFPlayer1->Pause();
  W->FFPlayer1->Seek(W->FDuration - int64_t(5.5e6 / W->FFPlayer1->FrameRate()), sfExact, true);
  ClearBoxes();
  W->BtnNext50Click();
  ASSERT_TRUE(WaitFor([&] { return !RecordedBoxes().empty(); }));
  const int taken = W->Thumbnails->ItemsCount();
  EXPECT_GE(taken, 3);
  EXPECT_LE(taken, 7);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text,
            QString("Only %1 of the 50 frames were captured because the end of the video was reached.").arg(taken));
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Information");
  EXPECT_FALSE(W->CapturingByFrame);
  EXPECT_FALSE(W->BtnStopCapture->Enabled());

  // At the end itself: nothing, and why.
  ClearBoxes();
  W->BtnNext10Click();
  ASSERT_TRUE(WaitFor([&] { return !RecordedBoxes().empty(); }));
  EXPECT_EQ(RecordedBoxes()[0].Text, "No frame was captured because the end of the video was reached.");
  EXPECT_EQ(W->Thumbnails->ItemsCount(), taken);
  EXPECT_FALSE(W->CapturingByFrame);
  EXPECT_TRUE(W->BtnNext10->Enabled());
}

TEST_F(MainWindow, OptionsCaptureEveryThirdFrameAndZeroMeansOne) {
  OpenAndPlay(10);
  int s = -1;
  CustomCapture([](TFormOptions* d) {
    d->Edit1->setText("3");
    d->Edit2->setText("2");
  }, &s);
  ASSERT_TRUE(WaitFor([&] { return !W->CapturingByFrame; }));
  Deliver();
  EXPECT_EQ(StripIndices(W->Thumbnails), Range(s + 3, 3, 3));
  EXPECT_EQ(Shown(), s + 10);

  W->Thumbnails->DeleteAll();
  CustomCapture([](TFormOptions* d) {
    d->Edit1->setText("0");
    d->Edit2->setText("0");
  }, &s);
  ASSERT_TRUE(WaitFor([&] { return !W->CapturingByFrame; }));
  Deliver();
  EXPECT_EQ(StripIndices(W->Thumbnails), std::vector<int>{s + 1});
}

// The timer's rules are tested in test_main_core; here the timer runs on a playing video: a
// capture every 200 ms, in play order, until the video is paused.
TEST_F(MainWindow, TimedCaptureEveryFifthOfASecondAndPauseEndsIt) {
  OpenAndPlay(5);
  QElapsedTimer sinceStart;  // started before the timer is
  sinceStart.start();
  CustomCapture([](TFormOptions* d) {
    d->Label5Click();
    d->Edit3->setText("200");
  });
  EXPECT_TRUE(W->TimedCaptureOn());
  EXPECT_FALSE(W->BtnSingleCapture->Enabled());
  EXPECT_TRUE(W->BtnStopCapture->Enabled());
  ASSERT_TRUE(WaitFor([&] { return !W->FFPlayer1->Paused(); }));
  ASSERT_TRUE(WaitFor([&] { return W->Thumbnails->ItemsCount() >= 6; }));
  // Never more captures than 200 ms intervals have passed (one at the start, and the timer
  // may fire 5 % early). That bound only: a busy machine delays the timer, never hurries it.
  const int n = W->Thumbnails->ItemsCount();
  EXPECT_LE(n, int(sinceStart.elapsed() / 190) + 1) << n << " captures in " << sinceStart.elapsed() << " ms";
  // Captured in play order: each the frame on screen at its tick (the same one twice where a
  // busy machine kept the player from showing the next in between).
  const std::vector<int> idx = StripIndices(W->Thumbnails);
  for (size_t i = 1; i < idx.size(); ++i) EXPECT_GE(idx[i], idx[i - 1]);
  EXPECT_GT(idx.back(), idx.front());
  W->BtnPauseClick();
  ASSERT_TRUE(WaitFor([&] { return !W->TimedCaptureOn(); }));
  EXPECT_TRUE(W->BtnSingleCapture->Enabled());
  EXPECT_FALSE(W->BtnStopCapture->Enabled());
  const int after = W->Thumbnails->ItemsCount();
  Deliver();  // the timer is stopped: nothing more is captured
  EXPECT_EQ(W->Thumbnails->ItemsCount(), after);
}

TEST_F(MainWindow, TimeStampOnlyWhenSwitchedOn) {
  OpenAndPlay(20);
  W->BtnPauseClick();
  ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled(); }));
  Deliver();
  const QImage shown = W->PanelVideoPlayer->Picture().copy();
  W->BtnSingleCaptureClick();
  Settings->AddTimeWatermark = true;
  W->BtnSingleCaptureClick();
  ASSERT_EQ(W->Thumbnails->ItemsCount(), 2);
  const QImage plain = W->Thumbnails->Items(0)->Bitmap();
  const QImage stamped = W->Thumbnails->Items(1)->Bitmap();
  EXPECT_EQ(plain.convertToFormat(QImage::Format_RGB888), shown.convertToFormat(QImage::Format_RGB888));
  QImage expected = shown.convertToFormat(QImage::Format_RGB888);
  StampPlayTime(expected, W->FFPlayer1->CurrentPTS());
  EXPECT_EQ(stamped.convertToFormat(QImage::Format_RGB888), expected);
  int red = 0;
  for (int y = stamped.height() - 20; y < stamped.height(); ++y)
    for (int x = stamped.width() / 2; x < stamped.width(); ++x) red += stamped.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_GT(red, 30);
  // The player's picture itself is not stamped.
  EXPECT_EQ(W->PanelVideoPlayer->Picture().convertToFormat(QImage::Format_RGB888),
            shown.convertToFormat(QImage::Format_RGB888));
}

TEST_F(MainWindow, SeekOnlyWhileTheBarIsHeldAndStopDisablesThePlayButtons) {
  OpenAndPlay(5);
  W->BtnPauseClick();
  ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled(); }));
  Deliver();
  const int before = Shown();
  W->TeTrackBar1->setValue(500);  // moved by program, not by the mouse: no seek
  // A step is answered after any seek asked for before it, with the frame after the seek's:
  // the frame after the one shown says that none was asked for.
  W->BtnStepClick();
  ASSERT_TRUE(WaitFor([&] { return Shown() != before; }));
  Deliver();
  EXPECT_EQ(Shown(), before + 1);
  W->TeTrackBar1MouseDown();
  W->TeTrackBar1->setValue(600);
  ASSERT_TRUE(WaitFor([&] { return Shown() == 150; })) << Shown();  // 6 s at 25 fps
  EXPECT_EQ(W->TeTrackBar1->value(), 600);
  W->TeTrackBar1MouseUp();

  // A click on the bar moves the thumb to the click point and seeks there.
  TTrackBar* bar = W->TeTrackBar1;
  QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, bar->height() / 2));
  EXPECT_FALSE(W->FTrackBarMouseDown);
  EXPECT_NEAR(bar->value(), 750, 40);
  const int target = bar->value() * 25 / 100;  // frame at that time
  ASSERT_TRUE(WaitFor([&] { return std::abs(Shown() - target) <= 1; })) << Shown() << " vs " << target;

  W->BtnStopClick();
  ASSERT_TRUE(WaitFor([&] { return !W->BtnStep->Enabled(); }));
  EXPECT_FALSE(W->BtnPlay->Enabled());
  EXPECT_FALSE(W->BtnPause->Enabled());
  EXPECT_FALSE(W->BtnStop->Enabled());
  EXPECT_EQ(W->TeTrackBar1->value(), 0);
  EXPECT_TRUE(W->PanelVideoPlayer->PictureRect().isEmpty());
}

TEST_F(MainWindow, ExportsOfAnEmptyStripWarnWithoutPausing) {
  OpenAndPlay(5);
  W->CustomItem5Click();
  W->CustomItem6Click();
  ASSERT_EQ(RecordedBoxes().size(), 2u);
  for (const auto& box : RecordedBoxes()) {
    EXPECT_EQ(box.Text, "No images found.");
    EXPECT_EQ(box.Caption, "Warning");
    EXPECT_EQ(box.Kind, TMsgKind::Warning);
  }
  EXPECT_FALSE(W->FFPlayer1->Paused());
  W->BtnSingleCaptureClick();
  ClearBoxes();
  CloseModalDialogs closer;  // the GIF dialog, where it is part of the build
  W->CustomItem5Click();
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_TRUE(W->FFPlayer1->Paused());
}

TEST_F(MainWindow, ClosingUnbindsThePlayer) {
  OpenAndPlay(5);
  W->close();
  const QString text = W->LabelTime->text();
  Deliver();
  EXPECT_EQ(W->LabelTime->text(), text);
  EXPECT_FALSE(W->FFPlayer1->IsOpen());
  EXPECT_TRUE(W->BtnPause->Enabled());  // no state report reached the window
}

// ---- without a video ----------------------------------------------------------------------

TEST_F(MainWindow, StartStateLayoutAndCaptureRows) {
  EXPECT_EQ(W->windowTitle(), "Kinoclip");
  EXPECT_EQ(W->minimumSize(), QSize(760, 540));
  const QSize screen = W->screen()->geometry().size();
  EXPECT_EQ(W->size(), MainWindowSize(screen.width(), screen.height()));
  EXPECT_EQ(W->LabelTnsItems->text(), "select 0 pictures, total 0 pictures");
  EXPECT_EQ(W->LabelTime->text(), "00:00.000 / 00:00.000");
  EXPECT_TRUE(W->LabelStatusbar->text().isEmpty());
  EXPECT_EQ(W->PanelThumbnail->width(), 220);
  EXPECT_EQ(W->PanelPlayerBtn->height(), 44);
  EXPECT_EQ(W->PanelStatusbar->height(), 20);
  for (TVLImgBtn* b : {W->BtnPlay, W->BtnPause, W->BtnStop, W->BtnStep, W->BtnStopCapture}) EXPECT_FALSE(b->Enabled());
  for (TVLImgBtn* b : {W->BtnOpen, W->BtnSingleCapture, W->BtnCustomCapture, W->BtnNext10, W->BtnNext50})
    EXPECT_TRUE(b->Enabled());
  EXPECT_EQ(W->TeTrackBar1->maximum(), 1000);
  EXPECT_EQ(SelectedBorderColor, QColor(243, 175, 0));

  auto widthFor = [&](int captureWidth) {
    W->resize(captureWidth + 220, 600);
    W->layout()->activate();
    QCoreApplication::processEvents();
    return W->PanelCaptureBtn->width();
  };
  ASSERT_EQ(widthFor(980), 980);
  EXPECT_EQ(W->PanelCaptureBtn->height(), 68);
  for (TVLImgBtn* b : {W->BtnStopCapture, W->BtnCustomCapture, W->BtnNext10, W->BtnNext50})
    EXPECT_EQ(b->y(), W->BtnSingleCapture->y());
  ASSERT_EQ(widthFor(979), 979);
  EXPECT_EQ(W->PanelCaptureBtn->height(), 95);
  EXPECT_EQ(W->BtnNext10->y(), W->BtnNext50->y());
  EXPECT_GT(W->BtnNext10->y(), W->BtnSingleCapture->y());
  EXPECT_EQ(W->PanelCaptureBtnLeft->x(), (979 - 24 - 490) / 2);
  EXPECT_EQ(W->BtnAbout->parentWidget()->geometry().right(), 978);
}

TEST_F(MainWindow, LongVideoLabelAndOpeningEmptiesTheStrip) {
  int sw = 0, sh = 0;
  QImage frame(160, 120, QImage::Format_RGB888);
  frame.fill(Qt::gray);
  W->Thumbnails->AppendItem(frame);
  ASSERT_EQ(W->Thumbnails->ItemsCount(), 1);
  W->FFPlayer1FileOpen(nullptr, 3601000000LL, 320, 240, &sw, &sh);
  EXPECT_EQ(W->Thumbnails->ItemsCount(), 0);
  EXPECT_EQ(W->Thumbnails->FrameWidth(), 320);
  W->FFPlayer1Position(nullptr, 10000000);
  EXPECT_EQ(W->LabelTime->text(), "00:10.000 / 01:00:01.000");
  EXPECT_EQ(W->LabelTime->font().pointSize(), 8);
  EXPECT_EQ(W->LabelTime->y(), 15);
  EXPECT_EQ(W->TeTrackBar1->value(), 1000);
  W->FFPlayer1FileOpen(nullptr, 3600000000LL, 320, 240, &sw, &sh);
  EXPECT_EQ(W->LabelTime->font().pointSize(), 9);
  EXPECT_EQ(W->LabelTime->y(), 14);
}

TEST_F(MainWindow, WheelScrollsTheStripAndCaptureWithoutVideoSaysWhy) {
  QImage frame(160, 120, QImage::Format_RGB888);
  frame.fill(Qt::gray);
  W->Thumbnails->SetFrameSizeAndThumbSize(160, 120);
  for (int i = 0; i < 30; ++i) W->Thumbnails->AppendItem(frame);
  QCoreApplication::processEvents();
  QScrollBar* bar = W->Thumbnails->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  const int mid = bar->value();
  W->FormMouseWheel(-120);
  EXPECT_GT(bar->value(), mid);
  W->FormMouseWheel(+120);
  W->FormMouseWheel(+1);
  EXPECT_LT(bar->value(), mid);

  // Edit without a selection: the editor's message.
  W->BtnEditClick();
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Selected");

  // No video: every capture command adds nothing, starts nothing and says why (Custom
  // Capture before its dialog).
  for (TVLImgBtn* b : {W->BtnSingleCapture, W->BtnNext10, W->BtnNext50, W->BtnCustomCapture}) {
    SCOPED_TRACE(b->objectName().toStdString());
    ClearBoxes();
    b->KeyClick();
    ASSERT_TRUE(WaitFor([&] { return !RecordedBoxes().empty(); }));
    Deliver();
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].Text, "No frame was captured because no video is open.");
    EXPECT_EQ(RecordedBoxes()[0].Caption, "Information");
    EXPECT_EQ(W->Thumbnails->ItemsCount(), 30);
    EXPECT_FALSE(W->CapturingByFrame);
    EXPECT_FALSE(W->BtnStopCapture->Enabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST(OpenDialog, ListsVideoFilesWhateverTheCaseOfTheirExtension) {
  const QString dir = NewTestDir("dialog");
  for (const QString n : {"clip.mp4", "Clip.Mkv", "MOVIE.AVI", "notes.txt", "song.mp3"}) {
    QFile f(dir + "/" + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QFileDialog dlg;
  TFormMain::SetUpOpenDialog(dlg, dir);
  // The desktop's dialog where there is one; the offscreen platform has none, so Qt's own shows.
  EXPECT_FALSE(dlg.testOption(QFileDialog::DontUseNativeDialog));
  // GTK's file filters and the desktop portal match globs case-sensitively, as fnmatch does.
  const QString videos = dlg.nameFilters().first();
  const QStringList patterns = videos.mid(videos.indexOf('(') + 1).chopped(1).split(' ');
  for (const QString n : {"clip.mp4", "Clip.Mkv", "MOVIE.AVI", "a.Ts", "notes.txt", "song.mp3", "clip.mp4.txt"}) {
    bool matched = false;
    for (const QString& p : patterns) matched = matched || fnmatch(p.toUtf8().constData(), n.toUtf8().constData(), 0) == 0;
    EXPECT_EQ(matched, !n.endsWith("txt") && !n.endsWith("mp3")) << n.toStdString();
  }
  dlg.show();
  auto* view = dlg.findChild<QAbstractItemView*>("listView");
  ASSERT_NE(view, nullptr);
  auto names = [&] {
    QStringList n;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) n << view->model()->index(r, 0, root).data().toString();
    n.sort();
    return n;
  };
  // The folder is read in the background: the list as it is once the three videos are in it.
  EXPECT_TRUE(WaitFor([&] { return names().size() >= 3; }, 10000));
  Deliver();
  EXPECT_EQ(names(), (QStringList{"Clip.Mkv", "MOVIE.AVI", "clip.mp4"}));
  EXPECT_EQ(dlg.windowTitle(), "Open");
  EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
}

TEST_F(MainWindow, HelpOpensTheShippedPageAndSettingsIsANewDialogEachTime) {
  TShellOpenRecorder shell;
  OnlineHelpURL = HelpPageResource();
  W->BtnHelpClick();
  ASSERT_EQ(shell.Opened.size(), 1);
  EXPECT_EQ(shell.Opened[0], KcpDataFolder() + "help.html");
  EXPECT_TRUE(QFile::exists(shell.Opened[0]));
  OnlineHelpURL = "https://example.org/help";
  W->BtnHelpClick();
  EXPECT_EQ(shell.Opened.last(), "https://example.org/help");
  OnlineHelpURL.clear();

  Settings->AddTimeWatermark = false;
  TFormSettings* shown = nullptr;
  QTimer::singleShot(0, [&] {
    shown = qobject_cast<TFormSettings*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(FormSettings, shown);
    EXPECT_EQ(shown->parentWidget(), W.get());
    shown->LabelAddWatermarkClick();
    shown->BtnOK->click();
  });
  W->BtnSettingsClick();
  EXPECT_TRUE(Settings->AddTimeWatermark);
  EXPECT_EQ(FormSettings, nullptr);  // the dialog is released as it closes
  Settings->AddTimeWatermark = false;
}



TEST_F(MainWindow, ExportMenuOpensEachDialogAndReleasesIt) {
  QImage frame(160, 120, QImage::Format_RGB888);
  frame.fill(Qt::gray);
  W->Thumbnails->SetFrameSizeAndThumbSize(160, 120);
  W->Thumbnails->AppendItem(frame);
  QStringList seen;
  // Closes the next dialog once it is shown modally (looked for on each turn of the event loop).
  auto closeNext = [&] {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [&seen, poll] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      seen << QString(d->metaObject()->className());
      poll->stop();
      poll->deleteLater();
      d->reject();
    });
    poll->start(0);
  };
  closeNext();
  W->CustomItem4Click();
  EXPECT_EQ(FormExportFrames, nullptr);
  closeNext();
  W->CustomItem5Click();
  closeNext();
  W->CustomItem6Click();
  EXPECT_EQ(seen, (QStringList{"TFormExportFrames", "TFormSaveGIF", "TFormSaveThumb"}));
}


TEST_F(MainWindow, WallpaperMenuSetsTheFirstSelectedFrameInEachStyle) {
  QImage frame(160, 120, QImage::Format_RGB888);
  frame.fill(Qt::gray);
  W->Thumbnails->SetFrameSizeAndThumbSize(160, 120);
  W->Thumbnails->AppendItem(frame);
  W->CustomItem1Click();  // nothing selected: the strip's message
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Captured Frames Selected");
  ClearBoxes();

  QList<QStringList> calls;
  SetWallpaperCommandRunner([&](const QString& program, const QStringList& args, QByteArray*) {
    calls << (QStringList{program} + args);
    return 0;
  });
  W->Thumbnails->SetSelect(W->Thumbnails->Items(0), true);
  W->CustomItem1Click();
  const int afterTile = calls.size();
  W->CustomItem2Click();
  W->CustomItem3Click();
  SetWallpaperCommandRunner(DefaultCommandRunner());
  EXPECT_GT(afterTile, 0);
  EXPECT_GT(calls.size(), afterTile);
  for (const auto& box : RecordedBoxes()) ADD_FAILURE() << box.Text.toStdString();
}
