// The main window with the real player: a video given as the start-up argument or dropped
// on the window opens as the open command opens it, and the player keys step, play, pause
// and go to the start, while the strip keeps its own keys.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QUrl>
#include <csignal>
#include <functional>

#include "app/command_line.h"
#include "app/kcp_common.h"
#include "app/keys.h"
#include "app/preferences.h"
#include "controls/VLImgBtn.h"
#include "main/unit_main.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "strip/thumbnails.h"
#include "main_window_fixture.h"
#include "numbered_video.h"
#include "support/testenv.h"

namespace {

QString IndexVideo() {
  // a space in the name on purpose
  return NumberedVideo(QString(KC_BINARY_DIR) + "/testvideos-desktop/index25 desktop.mp4", 6, 2);
}

// Runs what is queued on the event loop: an open the window queued would have run after this.
void RunQueuedEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

// True when the process pid holds file open (one of the links in /proc/PID/fd).
bool ProcessHasFileOpen(qint64 pid, const QString& file) {
  const QString target = QFileInfo(file).canonicalFilePath();
  const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
  for (const QFileInfo& fd : fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget() == target) return true;
  return false;
}

QMimeData* UrlData(const QList<QUrl>& urls) {
  auto* d = new QMimeData;
  d->setUrls(urls);
  return d;
}

class MainDesktop : public TMainWindowTest {
 protected:
  static void SetUpTestSuite() { OpenSuite(IndexVideo()); }
  void SetUp() override {
    DialogShown = false;
    TFormMain::ChooseVideoFile = [this](QWidget*, const QString&) {
      DialogShown = true;
      return QString();
    };
    ASSERT_NO_FATAL_FAILURE(ShowWindow());
    W->activateWindow();
    QApplication::setActiveWindow(W.get());
    QApplication::processEvents();
  }
  // Drags the data over the window's video panel; true when the window would take it.
  bool DragOver(QMimeData* data) {
    const QPoint at = W->PanelVideoPlayer->mapTo(W.get(), W->PanelVideoPlayer->rect().center());
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &enter);
    return enter.isAccepted();
  }
  // A drop, after the drag entered the window as a real one does.
  void Drop(QMimeData* data) {
    DragOver(data);
    const QPoint at = W->PanelVideoPlayer->mapTo(W.get(), W->PanelVideoPlayer->rect().center());
    QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(W.get(), &drop);
  }
  // Opens the video and pauses it on a frame past the first second.
  void OpenAndPause() {
    W->OpenVideoFile(Video);
    ASSERT_TRUE(W->FFPlayer1->IsOpen());
    ASSERT_TRUE(WaitFor([&] { return Shown() >= 30; }));
    QTest::keyClick(W.get(), Qt::Key_Space);
    // Pausing takes back the pictures posted but not yet shown: what is on screen stays.
    ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled(); }));
  }
  // Counts the player's position notifications from now on.
  void CountPositions() {
    QObject::connect(W->FFPlayer1, &TFFPlayer::OnPosition, W.get(), [this] { ++Positions; });
  }

  int Positions = 0;

  bool DialogShown = false;
};

}  // namespace

TEST_F(MainDesktop, FileArgumentOpensTheVideoOnceTheEventLoopRuns) {
  const QString url = QUrl::fromLocalFile(Video).toString();
  for (const QStringList& args : {QStringList{"kinoclip", Video}, QStringList{"kinoclip", "--", Video},
                                  QStringList{"kinoclip", "-platform", "offscreen", Video},
                                  QStringList{"kinoclip", url}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    W = std::make_unique<TFormMain>();
    FormMain = W.get();
    W->show();
    Settings->OpenVideoFilePath.clear();
    W->OpenFileArgument(args);
    EXPECT_FALSE(W->FFPlayer1->IsOpen());  // not before the event loop runs
    ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->IsOpen(); }));
    EXPECT_EQ(W->FVideoFileName, QFileInfo(Video).absoluteFilePath());
    EXPECT_EQ(Settings->OpenVideoFilePath, QFileInfo(Video).absolutePath());
    EXPECT_EQ(W->Thumbnails->SrcVideoFileName(), "index25 desktop.mp4");
    ASSERT_TRUE(WaitFor([&] { return Shown() >= 3; }));  // it plays
  }
  EXPECT_FALSE(DialogShown);
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST_F(MainDesktop, NoArgumentChangesNothingAndABadFileGivesError501) {
  W->OpenFileArgument({"kinoclip"});
  W->OpenFileArgument({"kinoclip", ""});
  W->OpenFileArgument({"kinoclip", "--unknown-option"});
  RunQueuedEvents();
  EXPECT_FALSE(W->FFPlayer1->IsOpen());
  EXPECT_FALSE(DialogShown);
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_FALSE(W->BtnPlay->Enabled());

  // The design's text, then the file and the reason: the system's for a file that cannot
  // be read, the player's for one that is no video.
  const QString dir = NewTestDir("bad");
  WriteWholeFile(dir + "/clip.avi", "this is not a video");
  WriteWholeFile(dir + "/empty.mp4", "");
  QDir().mkpath(dir + "/folder.mp4");
  ASSERT_EQ(RunProgram("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=duration=1", dir + "/sound.mp4"}), 0);
  const struct {
    QString File, Reason;
  } cases[] = {
      {dir + "/clip.avi", "not a video that can be played (not a media file)."},
      {dir + "/sound.mp4", "not a video that can be played (no video stream)."},
      {dir + "/missing.mp4", "No such file or directory."},
      {dir + "/folder.mp4", "Is a directory."},
      {dir + "/empty.mp4", "the file is empty."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File.toStdString());
    ClearBoxes();
    W->OpenFileArgument({"kinoclip", c.File});
    ASSERT_TRUE(WaitFor([&] { return !RecordedBoxes().empty(); }));
    ASSERT_EQ(RecordedBoxes().size(), 1u);
    EXPECT_EQ(RecordedBoxes()[0].Text, "Error 501, Open Video File Failure!\n" + c.File + ": " + c.Reason);
    EXPECT_EQ(RecordedBoxes()[0].Caption, "Error");
    EXPECT_TRUE(W->FVideoFileName.isEmpty());
    EXPECT_FALSE(W->FFPlayer1->IsOpen());
  }
  EXPECT_FALSE(DialogShown);
}

TEST_F(MainDesktop, DroppedVideoOpensAndOtherDragsAreRefused) {
  const QString dir = NewTestDir("drag");
  QFile other(dir + "/b.mp4");
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.close();
  std::unique_ptr<QMimeData> two(UrlData({QUrl::fromLocalFile(Video), QUrl::fromLocalFile(other.fileName())}));
  std::unique_ptr<QMimeData> folder(UrlData({QUrl::fromLocalFile(dir)}));
  std::unique_ptr<QMimeData> web(UrlData({QUrl("https://example.org/clip.mp4")}));
  std::unique_ptr<QMimeData> text(new QMimeData);
  text->setText(Video);
  for (QMimeData* d : {two.get(), folder.get(), web.get(), text.get()}) {
    EXPECT_FALSE(DragOver(d)) << d->urls().size();
    Drop(d);
  }
  RunQueuedEvents();
  EXPECT_FALSE(W->FFPlayer1->IsOpen());

  std::unique_ptr<QMimeData> one(UrlData({QUrl::fromLocalFile(Video)}));
  EXPECT_TRUE(DragOver(one.get()));
  Drop(one.get());
  ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->IsOpen(); }));
  EXPECT_EQ(W->FVideoFileName, QFileInfo(Video).absoluteFilePath());
  ASSERT_TRUE(WaitFor([&] { return Shown() >= 3; }));
  EXPECT_FALSE(DialogShown);

  // A dropped file that is no video: the usual error, the window stays usable.
  ClearBoxes();
  std::unique_ptr<QMimeData> empty(UrlData({QUrl::fromLocalFile(other.fileName())}));
  Drop(empty.get());
  ASSERT_TRUE(WaitFor([&] { return !RecordedBoxes().empty(); }));
  EXPECT_EQ(RecordedBoxes()[0].Text, "Error 501, Open Video File Failure!\n" + other.fileName() + ": the file is empty.");
}

TEST_F(MainDesktop, KeysPlayPauseStepAndGoToTheStart) {
  // Without a video the keys do nothing.
  for (Qt::Key k : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left, Qt::Key_Home}) QTest::keyClick(W.get(), k);
  RunQueuedEvents();
  EXPECT_FALSE(W->FFPlayer1->IsOpen());

  OpenAndPause();
  ASSERT_TRUE(W->FFPlayer1->Paused());
  const int s = Shown();
  // Each step shows exactly one picture, the one asked for: the n-th position reported
  // after pausing is the n-th step's frame, never one on the way to it.
  CountPositions();
  const std::pair<Qt::Key, int> steps[] = {{Qt::Key_Right, s + 1}, {Qt::Key_Right, s + 2},
                                           // Left: the frame before, three times in a row, across the B-frames
                                           {Qt::Key_Left, s + 1}, {Qt::Key_Left, s}, {Qt::Key_Left, s - 1}};
  int n = 0;
  for (const auto& [key, frame] : steps) {
    QTest::keyClick(W.get(), key);
    ++n;
    ASSERT_TRUE(WaitFor([&] { return Positions >= n; })) << n;
    EXPECT_EQ(Positions, n);
    EXPECT_EQ(Shown(), frame) << n;
  }
  EXPECT_TRUE(W->FFPlayer1->Paused());
  EXPECT_TRUE(W->BtnPlay->Enabled());
  QTest::keyClick(W.get(), Qt::Key_Home);
  ASSERT_TRUE(WaitFor([&] { return Shown() == 0; })) << Shown();
  EXPECT_EQ(Positions, n + 1);
  // Picture and time both redrawn at once.
  EXPECT_TRUE(WaitFor([&] { return W->LabelTime->text().startsWith(QStringLiteral("00:00.000 / ")); }))
      << W->LabelTime->text().toStdString();
  EXPECT_EQ(W->FFPlayer1->CurrentPTS(), 0);
  EXPECT_TRUE(W->FFPlayer1->Paused());

  // Space plays again, and pauses.
  QTest::keyClick(W.get(), Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return W->BtnPause->Enabled() && Shown() >= 5; }));
  QTest::keyClick(W.get(), Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled(); }));
}

// "frame N" beside the time once the video is indexed; Ctrl+G lands exactly on a frame
// given by number or by time, paused; captures keep the number of their frame.
TEST_F(MainDesktop, FrameNumbersAndGoToFrame) {
  QStringList asked;
  QString answer;
  TFormMain::AskGoToTarget = [&](QWidget*, const QString& proposal) {
    asked << proposal;
    return answer;
  };
  QTest::keyClick(W.get(), Qt::Key_G, Qt::ControlModifier);  // no video: nothing asked
  EXPECT_TRUE(asked.isEmpty());
  EXPECT_EQ(W->LabelFrame->text(), "");

  OpenAndPause();
  ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->FrameCount() == 150; }));
  EXPECT_EQ(W->LabelFrame->text(), QStringLiteral("frame %1").arg(Shown()));
  const int first = Shown();
  QTest::keyClick(W.get(), Qt::Key_Right);
  ASSERT_TRUE(WaitFor([&] { return Shown() == first + 1; }));
  EXPECT_EQ(W->LabelFrame->text(), QStringLiteral("frame %1").arg(first + 1));

  struct Case {
    const char* typed;
    int frame;
  } cases[] = {{"37", 37}, {"00:02.000", 50}, {"0", 0}, {"5.99", 149}, {"149", 149}};
  for (const Case& c : cases) {
    answer = c.typed;
    QTest::keyClick(W.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Shown(), c.frame) << c.typed;  // shown before the command returns
    EXPECT_EQ(W->LabelFrame->text(), QStringLiteral("frame %1").arg(c.frame)) << c.typed;
    EXPECT_TRUE(W->FFPlayer1->Paused());
  }
  EXPECT_EQ(asked.value(1), "37");  // the box proposes the frame shown
  EXPECT_TRUE(RecordedBoxes().empty());

  // Beyond the end, or neither a number nor a time: a warning, and the player stays.
  for (const char* typed : {"150", "00:07.000", "frame 3"}) {
    ClearBoxes();
    answer = typed;
    QTest::keyClick(W.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(RecordedBoxes().size(), 1u) << typed;
    EXPECT_EQ(RecordedBoxes()[0].Caption, "Warning");
    EXPECT_EQ(Shown(), 149);
  }
  EXPECT_EQ(RecordedBoxes()[0].Text, "Type a frame number such as 1234 or a play time such as 01:02.345.");
  // Cancelled: nothing happens.
  ClearBoxes();
  answer = QString();
  QTest::keyClick(W.get(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(RecordedBoxes().empty());
  EXPECT_EQ(Shown(), 149);

  answer = "37";
  QTest::keyClick(W.get(), Qt::Key_G, Qt::ControlModifier);
  W->BtnSingleCaptureClick();
  ASSERT_EQ(W->Thumbnails->ThumbsList().size(), 1);
  EXPECT_EQ(W->Thumbnails->Items(0)->Frame()->Source.FrameNumber, 37);
  EXPECT_EQ(W->Thumbnails->Items(0)->toolTip(), "index25 desktop.mp4, 00:01.480, frame 37");
}

TEST_F(MainDesktop, StripShortcutsAndTextBoxesKeepTheirKeys) {
  OpenAndPause();
  for (int i = 0; i < 3; ++i) W->Thumbnails->AppendItem(W->PanelVideoPlayer->Picture());
  QTest::mouseClick(W->Thumbnails->Items(1), Qt::LeftButton, {}, QPoint(5, 5));
  ASSERT_TRUE(W->Thumbnails->Items(1)->hasFocus());
  // Ctrl+Right is the strip's: the tile moves, the player does not step.
  const int s = Shown();
  TThumbItem* tile = W->Thumbnails->Items(1);
  QTest::keyClick(tile, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(tile->ItemIndex(), 2);
  EXPECT_EQ(W->FFPlayer1->State(), psPause);  // a step would have made it psStep at once
  // A plain Right with a tile focused steps the player.
  QTest::keyClick(tile, Qt::Key_Right);
  ASSERT_TRUE(WaitFor([&] { return Shown() == s + 1; })) << Shown();
  // Delete is the strip's too.
  QTest::keyClick(tile, Qt::Key_Delete);
  EXPECT_EQ(W->Thumbnails->ItemsCount(), 2);

  // A text box in the window takes Space and the arrows itself: the player, paused again,
  // neither resumes nor steps (either would change its state at once).
  W->FFPlayer1->Resume();
  W->FFPlayer1->Pause();
  ASSERT_EQ(W->FFPlayer1->State(), psPause);
  auto* edit = new QLineEdit(W.get());
  edit->show();
  edit->setFocus();
  QTest::keyClicks(edit, "a b");
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Right);
  EXPECT_EQ(edit->text(), "a b");
  EXPECT_EQ(edit->cursorPosition(), 1);
  EXPECT_EQ(W->FFPlayer1->State(), psPause);
  EXPECT_TRUE(W->FFPlayer1->Paused());
}

TEST_F(MainDesktop, SpaceAndTheArrowsReachThePlayerWhicheverImageButtonHasTheFocus) {
  OpenAndPause();
  for (TVLImgBtn* b : W->findChildren<TVLImgBtn*>()) {
    if (!b->isEnabled()) continue;
    SCOPED_TRACE(b->objectName().toStdString());
    b->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(b->hasFocus());
    const bool paused = W->BtnPlay->Enabled();
    QTest::keyClick(b, Qt::Key_Space);
    ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled() != paused; }));
    if (b->isEnabled()) {
      EXPECT_TRUE(b->hasFocus());  // Play and Pause give it up as they go grey
    }
  }
  EXPECT_FALSE(DialogShown);
  EXPECT_TRUE(RecordedBoxes().empty());
  if (!W->BtnPlay->Enabled()) QTest::keyClick(W->BtnOpen, Qt::Key_Space);
  // Paused: the pictures posted but not yet shown were taken back, what is on screen stays.
  ASSERT_TRUE(WaitFor([&] { return W->BtnPlay->Enabled(); }));

  // The arrows and Home with the Open button focused.
  W->BtnOpen->setFocus(Qt::TabFocusReason);
  const int s = Shown();
  QTest::keyClick(W->BtnOpen, Qt::Key_Right);
  ASSERT_TRUE(WaitFor([&] { return Shown() == s + 1; })) << Shown();
  QTest::keyClick(W->BtnOpen, Qt::Key_Left);
  ASSERT_TRUE(WaitFor([&] { return Shown() == s; })) << Shown();
  QTest::keyClick(W->BtnOpen, Qt::Key_Home);
  ASSERT_TRUE(WaitFor([&] { return Shown() == 0; })) << Shown();

  // A click on a button leaves the keyboard where it was; a click on the picture takes it.
  QTest::mouseClick(W->BtnStep, Qt::LeftButton);
  ASSERT_TRUE(WaitFor([&] { return Shown() == 1; })) << Shown();
  EXPECT_TRUE(W->BtnOpen->hasFocus());
  QTest::mouseClick(W->PanelVideoPlayer, Qt::LeftButton);
  EXPECT_TRUE(W->PanelVideoPlayer->hasFocus());
  // Return still clicks the focused button.
  W->BtnOpen->setFocus(Qt::TabFocusReason);
  QTest::keyClick(W->BtnOpen, Qt::Key_Return);
  EXPECT_TRUE(DialogShown);
}

// Opening another video, by any road, and closing ask the same question before the
// frames go; "Cancel" keeps the strip and the video playing.
TEST_F(MainDesktop, EveryRoadThatReplacesTheStripAsksFirst) {
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << qPrintable(why);
  const QString first = QFileInfo(clips + "/vtest.avi").absoluteFilePath();
  const QString second = QFileInfo(clips + "/box.mp4").absoluteFilePath();
  struct TRestore {
    decltype(TFormMain::AskDiscardFrames) Ask = TFormMain::AskDiscardFrames;
    ~TRestore() {
      TFormMain::AskDiscardFrames = Ask;
      SetAskBeforeDiscardingFrames(true);
    }
  } restore;
  std::vector<int> asked;
  bool discard = false, dontAskAgain = false;
  TFormMain::AskDiscardFrames = [&](QWidget*, int count, bool* dontAsk) {
    asked.push_back(count);
    *dontAsk = dontAskAgain;
    return discard;
  };
  int chosen = 0;
  TFormMain::ChooseVideoFile = [&](QWidget*, const QString&) {
    ++chosen;
    return second;
  };
  ASSERT_TRUE(SetAskBeforeDiscardingFrames(true));

  // The first video on an empty strip: no question.
  W->OpenVideoFile(first);
  ASSERT_TRUE(W->FFPlayer1->IsOpen());
  EXPECT_TRUE(asked.empty());
  ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->CurrentPTS() > 0; }));
  for (int i = 0; i < 3; ++i) W->BtnSingleCaptureClick();
  ASSERT_EQ(W->Thumbnails->ItemsCount(), 3);

  std::unique_ptr<QMimeData> drop(UrlData({QUrl::fromLocalFile(second)}));
  const std::pair<const char*, std::function<void()>> roads[] = {
      {"Ctrl+O", [&] { QTest::keyClick(W.get(), Qt::Key_O, Qt::ControlModifier); }},
      {"open button", [&] { QTest::mouseClick(W->BtnOpen, Qt::LeftButton); }},
      {"dropped file", [&] { Drop(drop.get()); }},
      {"file given", [&] { W->OpenVideoFile(second); }},
      {"Ctrl+Q", [&] { QTest::keyClick(W.get(), Qt::Key_Q, Qt::ControlModifier); }},
      {"close", [&] { W->close(); }},
  };
  for (const auto& [name, road] : roads) {
    SCOPED_TRACE(name);
    asked.clear();
    road();
    ASSERT_TRUE(WaitFor([&] { return !asked.empty(); }));
    RunQueuedEvents();  // a second question, had one been queued, is asked by now
    EXPECT_EQ(asked, std::vector<int>{3});
    EXPECT_EQ(chosen, 0);  // the question comes before the dialog
    EXPECT_EQ(W->Thumbnails->ItemsCount(), 3);
    EXPECT_EQ(W->FVideoFileName, first);
    EXPECT_EQ(W->FFPlayer1->FileName(), first);
    EXPECT_FALSE(W->FFPlayer1->Paused());
    EXPECT_TRUE(W->isVisible());
  }
  EXPECT_TRUE(RecordedBoxes().empty());

  // "Discard": the dialog comes, and the second video replaces the first and its frames.
  discard = true;
  asked.clear();
  W->BtnOpenClick();
  EXPECT_EQ(asked, std::vector<int>{3});
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(W->FVideoFileName, second);
  EXPECT_EQ(W->Thumbnails->ItemsCount(), 0);

  // "Do not ask again", ticked on an open, holds for the other roads too.
  ASSERT_TRUE(WaitFor([&] { return W->FFPlayer1->CurrentPTS() > 0; }));
  W->BtnSingleCaptureClick();
  discard = false;
  dontAskAgain = true;
  asked.clear();
  W->OpenVideoFile(first);
  EXPECT_EQ(asked, std::vector<int>{1});
  EXPECT_EQ(W->FVideoFileName, second);
  EXPECT_FALSE(AskBeforeDiscardingFrames());
  std::unique_ptr<QMimeData> back(UrlData({QUrl::fromLocalFile(first)}));
  Drop(back.get());
  ASSERT_TRUE(WaitFor([&] { return W->FVideoFileName == first; }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(W->Thumbnails->ItemsCount(), 0);
}

// Every key the main window and its strip answer to is listed by kinoclip --help.
TEST_F(MainDesktop, HelpListsEveryKeyOfTheWindow) {
  const QStringList keys = MainWindowKeys();
  int found = 0;
  for (QWidget* owner : {static_cast<QWidget*>(W.get()), static_cast<QWidget*>(W->Thumbnails)}) {
    for (QAction* a : owner->actions()) {
      if (a->shortcut().isEmpty()) continue;
      const QString key = a->shortcut().toString(QKeySequence::PortableText);
      ++found;
      bool listed = false;
      for (const QString& k : keys) listed = listed || k.startsWith(key + '\t');
      EXPECT_TRUE(listed) << key.toStdString();
    }
  }
  EXPECT_GE(found, 10);
  EXPECT_EQ(found, keys.size());
}

// A file of the command line that cannot be opened is named on stderr, with the reason.
TEST(KinoclipExecutable, AFileThatCannotBeOpenedIsNamedOnStderr) {
  const QString home = NewTestDir("exehome-missing");
  const QString missing = home + "/no such clip.mp4";
  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", {missing});
  ASSERT_TRUE(app.waitForStarted(30000));
  const QByteArray line = "kinoclip: " + missing.toLocal8Bit() + ": No such file or directory.\n";
  QByteArray err;
  EXPECT_TRUE(WaitFor([&] {
    err += app.readAllStandardError();
    return err.contains(line) || app.state() == QProcess::NotRunning;
  }));
  EXPECT_TRUE(err.contains(line)) << err.constData();
  app.kill();
  app.waitForFinished(30000);
}

// The executable itself: started with a video, its open command runs at once: the media
// libraries are extracted to the empty data folder (when the executable carries them), and
// the video's folder is what the settings file keeps at the end.
TEST(KinoclipExecutable, StartsWithTheVideoGivenAsArgument) {
  const QString video = IndexVideo();
  ASSERT_FALSE(video.isEmpty());
  const QString home = NewTestDir("exehome");
  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", {"--", QUrl::fromLocalFile(video).toString()});
  ASSERT_TRUE(app.waitForStarted(30000));
  const QString data = home + "/.local/share/Morvane/kcp/";
#ifndef KC_SYSTEM_MEDIA
  const QString lib = data + "libavcodec.so.59";
  EXPECT_TRUE(WaitFor([&] { return QFileInfo(lib).size() > 0 || app.state() == QProcess::NotRunning; }, 60000));
  EXPECT_GT(QFileInfo(lib).size(), 0);
#endif
  // The video is open once the process holds the file.
  EXPECT_TRUE(WaitFor([&] { return ProcessHasFileOpen(app.processId(), video) || app.state() == QProcess::NotRunning; }));
  EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
  ::kill(pid_t(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  TSettings written(data + "kcp.dat", SettingsFileKey());
  EXPECT_EQ(written.OpenVideoFilePath, QFileInfo(video).absolutePath());
}
