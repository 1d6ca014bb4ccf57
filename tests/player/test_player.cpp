// The video player: stepping and seeking land on the exact frame on every kind of file,
// the notifications follow the rules, bad input is refused, playback ends cleanly.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/VideoPanel.h"
#include "support/testenv.h"

namespace {

// Everything a player told us.
struct TRecorder {
  std::vector<int64_t> Positions;
  std::vector<TPlayState> States;
  std::vector<int> PositionIndices;  // frame index on CurrentFrame at each OnPosition
  int FileOpens = 0;
  int64_t Duration = 0;
  int Width = 0, Height = 0;
  void Bind(TFFPlayer& p) {
    QObject::connect(&p, &TFFPlayer::OnFileOpen, [this](QObject*, qint64 d, int w, int h, int*, int*) {
      ++FileOpens;
      Duration = d;
      Width = w;
      Height = h;
    });
    QObject::connect(&p, &TFFPlayer::OnPosition, [this, &p](QObject*, qint64 pts) {
      Positions.push_back(pts);
      PositionIndices.push_back(ReadFrameIndex(p.CurrentFrame()));
    });
    QObject::connect(&p, &TFFPlayer::OnState, [this](QObject*, TPlayState s) { States.push_back(s); });
  }
  int Count(TPlayState s) const { return int(std::count(States.begin(), States.end(), s)); }
};

class PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString err;
    ASSERT_TRUE(LoadMediaLibrariesForTests(&err)) << err.toStdString();
  }
  static QString Video(const QString& name) { return TestVideoFolder() + name; }
};

// The frame whose display interval holds t.
int ExpectedFrame(const std::vector<int64_t>& times, int64_t t) {
  int k = 0;
  for (size_t i = 0; i < times.size(); ++i)
    if (times[i] <= t) k = int(i);
  return k;
}

class PlayerFileTest : public PlayerTest, public ::testing::WithParamInterface<const char*> {};

// Steps from the start and exact seeks, on every kind of file.
TEST_P(PlayerFileTest, StepsAndSeeksLandOnTheExactFrame) {
  const QString file = Video(GetParam());
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  ASSERT_GT(times.size(), 20u) << file.toStdString();
  const double tolerance = 1000.0;
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(file, nullptr, true));
  EXPECT_EQ(rec.FileOpens, 1);  // raised before Open returned
  // (An AVI without B-frame times counts from its second time slot, where the decoder's delay
  // puts the first picture, so its length may end where its last frame starts.)
  EXPECT_GE(rec.Duration, times.back());
  EXPECT_EQ(QSize(rec.Width, rec.Height), QSize(p.FrameWidth(), p.FrameHeight()));
  EXPECT_EQ(p.CurrentFrame().size(), QSize(rec.Width, rec.Height));
  EXPECT_EQ(p.CurrentFrame().format(), QImage::Format_RGB888);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 0);
  // A copy to draw on: the same pixels, in memory of its own.
  const QImage copy = p.CurrentFrameCopy();
  EXPECT_EQ(copy, p.CurrentFrame());
  EXPECT_NE(copy.constBits(), p.CurrentFrame().constBits());
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() == 1; }));
  EXPECT_EQ(rec.Positions[0], 0);

  // k steps show frames 1..k, one notification each (also above 100 frames a second).
  const int k = std::min<int>(24, int(times.size()) - 1);
  for (int i = 1; i <= k; ++i) {
    p.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return int(rec.Positions.size()) == i + 1; })) << "step " << i;
    EXPECT_EQ(rec.PositionIndices.back(), i) << "step " << i;
    EXPECT_NEAR(double(rec.Positions.back()), double(times[i]), 1000.0) << "step " << i;
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(int(rec.Positions.size()), k + 1);
  EXPECT_EQ(rec.Count(psStep), 1);  // the first step only

  // Exact seeks: the start of a frame, its middle, just before the next one, backwards,
  // far ahead, before the first frame and beyond the end.
  const int n = int(times.size());
  const std::vector<int64_t> targets = {
      times[n / 2],        (times[7] + times[8]) / 2, times[13] - 1,    times[3],
      times[n - 2] + 1,    times[n * 3 / 4],          0,                times[n / 3] + 1,
      times[n - 1] + 5000000, times[1]};
  for (int64_t t : targets) {
    const int want = ExpectedFrame(times, t);
    p.Seek(t, sfExact, true);
    EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), want) << "seek to " << t;
    EXPECT_NEAR(double(p.CurrentPTS()), double(times[want]), tolerance) << "seek to " << t;
  }
  // A step after a seek goes on from the frame sought.
  p.Seek(times[10], sfExact, true);
  const size_t before = rec.Positions.size();
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() == before + 1; }));
  EXPECT_EQ(rec.PositionIndices.back(), 11);
  // The building block of a step backward: the last frame before a time.
  p.Seek(times[10], sfBackward, true);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 9);
}

// Steps backward land on the frame before, one notification each, the player paused; steps
// forward and backward mix; nothing happens at the first frame.
TEST_P(PlayerFileTest, StepsBackwardLandOnThePreviousFrame) {
  const QString file = Video(GetParam());
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  const int n = int(times.size());
  ASSERT_GT(n, 20) << file.toStdString();
  const double tolerance = file.endsWith(".avi") ? 17000.0 : 1000.0;
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(file, nullptr, true));
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() == 1; }));
  // 16 steps back from here cross key frames (at 60 every 30 or 15 frames; at 65 and 57 in
  // the open-GOP H.264 file).
  int at = std::min(70, n - 1);
  p.Seek(times[at], sfExact, true);
  ASSERT_EQ(ReadFrameIndex(p.CurrentFrame()), at);
  auto step = [&](bool back) {
    const size_t before = rec.Positions.size();
    if (back)
      p.StepToPreviousFrame();
    else
      p.StepToNextFrame();
    at += back ? -1 : 1;
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > before; })) << "to frame " << at;
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.Positions.size(), before + 1) << "to frame " << at;
    EXPECT_EQ(rec.PositionIndices.back(), at);
    EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), at);
    EXPECT_NEAR(double(rec.Positions.back()), double(times[at]), tolerance) << "to frame " << at;
    EXPECT_NEAR(double(p.CurrentPTS()), double(times[at]), tolerance) << "to frame " << at;
    EXPECT_TRUE(p.Paused());
  };
  for (int i = 0; i < 16; ++i) step(true);
  // Round trips: forward from the cached run, back again, forward past the seek's picture.
  for (bool back : {false, false, false, true, true, true, true, true, false, false, false, false, false, false})
    step(back);
  // Playback goes on from the picture shown after steps backward.
  const size_t played = rec.Positions.size();
  p.TogglePause();
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > played; }));
  p.Pause();
  // The first playback picture reported: the next one more than 10 ms on.
  int next = at + 1;
  while (next < n - 1 && times[next] - times[at] <= 10000) ++next;
  EXPECT_EQ(rec.PositionIndices[played], next);

  // Frame 1 steps back to frame 0; there nothing happens.
  p.Seek(times[1], sfExact, true);
  at = 1;
  step(true);
  const size_t reports = rec.Positions.size();
  const size_t states = rec.States.size();
  p.StepToPreviousFrame();
  EXPECT_TRUE(p.Paused());
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 0);
  // A step forward after it: its picture, frame 1, is the very next position reported
  // (anything the step backward had reported would come first), and no state follows.
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > reports; }));
  EXPECT_EQ(rec.PositionIndices[reports], 1);
  EXPECT_EQ(rec.States.size(), states);
}

INSTANTIATE_TEST_SUITE_P(Files, PlayerFileTest,
                         ::testing::Values("h264_25_bframes_aac.mp4", "vp9_29.97.webm", "mpeg4_60.avi", "mjpeg_25.mov",
                                           "mpeg2_29.97.ts", "h264_120.mp4", "h264_vfr.mp4", "h264_641x481.mp4",
                                           "rotated.mp4"),
                         [](const auto& info) {
                           std::string s = info.param;
                           for (char& c : s)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return s;
                         });

TEST_F(PlayerTest, SizesFollowTheStreamAndItsRotation) {
  struct {
    const char* File;
    QSize Size;
  } cases[] = {{"h264_641x481.mp4", {641, 481}}, {"rotated.mp4", {120, 160}}, {"mpeg4_60.avi", {160, 120}}};
  for (const auto& c : cases) {
    TFFPlayer p;
    TRecorder rec;
    rec.Bind(p);
    ASSERT_TRUE(p.Open(Video(c.File), nullptr, true)) << c.File;
    EXPECT_EQ(QSize(rec.Width, rec.Height), c.Size) << c.File;
    // Upright: the markers of the pattern are where they belong.
    EXPECT_EQ(p.CurrentFrame().size(), c.Size) << c.File;
    EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 0) << c.File;
  }
}

TEST_F(PlayerTest, BrokenFilesAreRefusedAndEndThePreviousVideo) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  for (const QString& bad : BrokenTestVideos()) {
    ASSERT_TRUE(p.Open(Video("mjpeg_25.mov")));
    ASSERT_TRUE(WaitFor([&] { return !rec.Positions.empty(); }));
    rec.States.clear();
    const int opens = rec.FileOpens;
    EXPECT_FALSE(p.Open(Video(bad))) << bad.toStdString();
    EXPECT_EQ(rec.FileOpens, opens) << bad.toStdString();
    EXPECT_FALSE(p.IsOpen());
    EXPECT_TRUE(p.CurrentFrame().isNull());
    EXPECT_EQ(p.CurrentFrame().size(), QSize(0, 0));
    EXPECT_TRUE(p.CurrentFrameCopy().isNull());
    ASSERT_TRUE(WaitFor([&] { return rec.Count(psStop) == 1; })) << bad.toStdString();
    // Nothing open: every operation is harmless.
    p.StepToNextFrame();
    p.TogglePause();
    p.Seek(1000000);
    p.Stop();
  }
  // A bad filter description refuses the file too; a good one shapes the picture.
  p.SetVideoFilters(QStringLiteral("no_such_filter=3"));
  EXPECT_FALSE(p.Open(Video("mjpeg_25.mov")));
  p.SetVideoFilters(QStringLiteral("scale=80:60"));
  ASSERT_TRUE(p.Open(Video("mjpeg_25.mov"), nullptr, true));
  EXPECT_EQ(QSize(rec.Width, rec.Height), QSize(80, 60));
  EXPECT_EQ(p.CurrentFrame().size(), QSize(80, 60));
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 0);
  p.SetVideoFilters(QString());
}

TEST_F(PlayerTest, PlayStatesAndPlaybackToTheEnd) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(Video("mjpeg_25.mov")));
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psEnd) == 1; }));
  ASSERT_FALSE(rec.States.empty());
  EXPECT_EQ(rec.States.front(), psPlay);
  // Every frame of the playback reported in order, more than 10 ms apart; the last one last.
  ASSERT_GT(rec.Positions.size(), 10u);
  for (size_t i = 1; i < rec.Positions.size(); ++i) {
    EXPECT_GT(rec.Positions[i] - rec.Positions[i - 1], 10000);
    EXPECT_GT(rec.PositionIndices[i], rec.PositionIndices[i - 1]);
  }
  const std::vector<int64_t> times = ProbeFrameTimes(Video("mjpeg_25.mov"));
  EXPECT_EQ(rec.PositionIndices.back(), int(times.size()) - 1);

  // Pause, resume, steps, stop.
  p.Seek(0, sfExact, true);
  rec.States.clear();
  p.Pause();
  p.Pause();  // nothing: paused already
  p.TogglePause();
  p.StepToNextFrame();
  p.StepToNextFrame();
  p.TogglePause();
  p.TogglePause();
  p.StepToNextFrame();
  p.Stop();
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psStop) == 1; }));
  EXPECT_EQ(rec.States, (std::vector<TPlayState>{psPause, psResume, psStep, psResume, psPause, psStep, psStop}));
  EXPECT_TRUE(p.CurrentFrame().isNull());
  EXPECT_EQ(p.CurrentPTS(), 0);
}

// A by-frame capture pauses a playing video and steps: the step must show the frame after
// the one on screen, even when the player had already posted later ones.
TEST_F(PlayerTest, PauseThenStepGoesOnFromThePictureOnScreen) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(Video("h264_120.mp4")));
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() >= size_t(10 + 30 * round); }));
    // Not a wait for an event: the UI thread sleeps so that the player posts pictures it has
    // not yet taken, the case under test; the checks hold however many it posted.
    QThread::msleep(40);
    p.Pause();
    const int onScreen = ReadFrameIndex(p.CurrentFrame());
    const size_t reports = rec.Positions.size();
    p.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > reports; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rec.Positions.size(), reports + 1);
    EXPECT_EQ(rec.PositionIndices.back(), onScreen + 1);
    p.TogglePause();
  }
}

// A step backward while playing pauses on the frame before the one on screen; with a filter
// (no decoded frames kept) and at the end of the stream it is just as exact.
// A seek asked for while a step is still on its way: the step is answered first (its one
// notification), and the seek's frame is the one left on screen, not the frame after it.
TEST_F(PlayerTest, SeekRightAfterAStepLeavesTheSeeksFrame) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(Video("h264_120.mp4"), nullptr, true));
  ASSERT_TRUE(WaitFor([&] { return !rec.Positions.empty(); }));  // the first picture
  const std::vector<int64_t> times = ProbeFrameTimes(Video("h264_120.mp4"));
  ASSERT_GT(times.size(), 40u);
  for (int round = 0; round < 5; ++round) {
    const size_t before = rec.Positions.size();
    const int target = 30 + round;
    p.StepToNextFrame();
    p.Seek(times[size_t(target)], sfExact, true);
    QCoreApplication::processEvents();
    EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), target) << round;
    EXPECT_EQ(rec.Positions.size(), before + 2) << round;
    EXPECT_EQ(rec.PositionIndices.back(), target) << round;
    p.Seek(0, sfExact, true);
  }
}

TEST_F(PlayerTest, StepBackwardWhilePlayingWithAFilterAndAtTheEnd) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  const QString file = Video("h264_25_bframes_aac.mp4");
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  ASSERT_TRUE(p.Open(file));
  ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() >= 20; }));
  p.StepToPreviousFrame();
  const int onScreenAfterPause = rec.PositionIndices.back();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() != onScreenAfterPause; }));
  EXPECT_EQ(rec.PositionIndices.back(), onScreenAfterPause - 1);
  EXPECT_TRUE(p.Paused());
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == onScreenAfterPause; }));

  // The last frame, after the end was reported: back, forward, and the end again.
  p.Seek(times[times.size() - 1], sfExact, true);
  const int last = int(times.size()) - 1;
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psEnd) == 1; }));
  p.StepToPreviousFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == last - 1; }));
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == last; }));
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psEnd) == 2; }));

  p.SetVideoFilters(QStringLiteral("scale=80:60"));
  ASSERT_TRUE(p.Open(file, nullptr, true));
  p.Seek(times[53], sfExact, true);
  for (int want = 52; want >= 46; --want) {
    const size_t before = rec.Positions.size();
    p.StepToPreviousFrame();
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > before; }));
    EXPECT_EQ(rec.PositionIndices.back(), want);
    EXPECT_EQ(p.CurrentFrame().size(), QSize(80, 60));
  }
  p.SetVideoFilters(QString());
}

// After the first step backward (one seek), the following steps are served from the frames
// kept: they land exactly even when the file cannot be read any more. (A noisy copy with one
// key frame, too big for the reader's buffer to hide a seek.)
TEST_F(PlayerTest, StepsBackwardAfterTheFirstDecodeNothingAgain) {
  const QString file = NewTestDir(QStringLiteral("backstep")) + "/noisy.mp4";
  ASSERT_EQ(RunTool(QStringLiteral("ffmpeg"),
                    {"-v", "error", "-i", Video("h264_25_bframes_aac.mp4"), "-an", "-vf", "noise=alls=30:allf=t",
                     "-c:v", "libx264", "-preset", "veryfast", "-crf", "8", "-bf", "3", "-g", "250",
                     "-sc_threshold", "0", file}),
            0);
  ASSERT_GT(QFileInfo(file).size(), 1000000);
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(file, nullptr, true));
  p.Seek(times[70], sfExact, true);
  p.StepToPreviousFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == 69; }));
  ASSERT_TRUE(QFile::resize(file, 0));
  for (int want = 68; want >= 55; --want) {
    const size_t before = rec.Positions.size();
    p.StepToPreviousFrame();
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > before; })) << want;
    EXPECT_EQ(rec.PositionIndices.back(), want);
  }
  // Forward again over the same frames.
  for (int want = 56; want <= 60; ++want) {
    p.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == want; })) << want;
  }
}

TEST_F(PlayerTest, StepPastTheEndReportsTheEnd) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  const std::vector<int64_t> times = ProbeFrameTimes(Video("h264_120.mp4"));
  ASSERT_TRUE(p.Open(Video("h264_120.mp4"), nullptr, true));
  p.Seek(times[times.size() - 2], sfExact, true);
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.PositionIndices.back() == int(times.size()) - 1; }));
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psEnd) == 1; }));
}

// Frames 30 and 60 carry the times of frames 29 and 59 (Matroska, milliseconds): the later
// of two frames sharing a time is shown a tick after the earlier however it is reached, and
// a seek to the shared time shows the earlier one, straight after opening or after other
// seeks.
TEST_F(PlayerTest, FramesSharingATimeAnswerAlikeHoweverReached) {
  const QString file = Video("mjpeg_shared_times.mkv");
  struct TAsk {
    int64_t Target;
    int Frame;
    int64_t Pts;
  };
  const std::vector<TAsk> asks = {{967000, 29, 967000}, {967999, 29, 967000}, {968000, 30, 968000},
                                  {1000000, 30, 968000}, {1967000, 59, 1967000}, {1968000, 60, 1968000}};
  // Each ask first thing after opening, then all of them after a seek to 0 and in reverse.
  for (const TAsk& first : asks) {
    TFFPlayer p;
    ASSERT_TRUE(p.Open(file, nullptr, true));
    std::vector<TAsk> order{first, {0, 0, 0}};
    order.insert(order.end(), asks.rbegin(), asks.rend());
    for (const TAsk& a : order) {
      p.Seek(a.Target, sfExact, true);
      EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), a.Frame) << "seek to " << a.Target << " after " << first.Target;
      EXPECT_EQ(p.CurrentPTS(), a.Pts) << "seek to " << a.Target << " after " << first.Target;
    }
  }
  // Stepped to, either way: the times of a full decode from the start.
  auto timeOf = [](int frame) -> int64_t {
    const int64_t ms = frame == 30 || frame == 60 ? (int64_t(frame - 1) * 1000 + 15) / 30 + 1 : (int64_t(frame) * 1000 + 15) / 30;
    return ms * 1000;
  };
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(file, nullptr, true));
  for (const auto& [from, forward] : {std::pair{28, true}, std::pair{31, false}, std::pair{58, true}, std::pair{61, false}}) {
    p.Seek(int64_t(from) * 1000000 / 30, sfExact, true);
    ASSERT_EQ(ReadFrameIndex(p.CurrentFrame()), from);
    for (int k = 0; k < 2; ++k) {
      const size_t before = rec.Positions.size();
      forward ? p.StepToNextFrame() : p.StepToPreviousFrame();
      ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() > before; }));
      const int want = forward ? from + 1 + k : from - 1 - k;
      EXPECT_EQ(rec.PositionIndices.back(), want);
      EXPECT_EQ(rec.Positions.back(), timeOf(want)) << "step to frame " << want;
    }
  }
}

TEST_F(PlayerTest, DamagedPacketsAreSkippedAndPlaybackGoesOn) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(Video("mpeg2_damaged.ts")));
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psEnd) == 1; }));
  const std::vector<int64_t> times = ProbeFrameTimes(Video("mpeg2_damaged.ts"));
  EXPECT_GT(rec.Positions.back(), times.back() - 200000);
}

TEST_F(PlayerTest, SeeksWhileDraggingCoalesceAndTheNewestWins) {
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  const QString file = Video("h264_25_bframes_aac.mp4");
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  ASSERT_TRUE(p.Open(file, nullptr, true));
  for (int i = 0; i < 200; ++i) p.Seek(int64_t(i) * 15000);
  p.Seek(times[77] + 100, sfExact, true);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 77);
  // The fast kind lands on the key frame before the target (frame 64 here).
  p.Seek(times[77], sfKeyFrame, true);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 64);
  p.Seek(times[77] + 100, sfExact, true);
  ASSERT_TRUE(WaitFor([&] { return !rec.PositionIndices.empty() && rec.PositionIndices.back() == 77; }));
  // While playing, too.
  p.TogglePause();
  for (int i = 0; i < 50; ++i) p.Seek(int64_t(i) * 40000);
  p.Pause();
  p.Seek(times[31], sfExact, true);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 31);
}

TEST_F(PlayerTest, ColourMatrixFollowsTheTagOrThePictureSize) {
  for (const char* f : {"red_untagged.mp4", "red_bt709.mp4", "red_untagged_1280x720.mp4"}) {
    TFFPlayer p;
    ASSERT_TRUE(p.Open(Video(f), nullptr, true)) << f;
    const QRgb c = p.CurrentFrame().pixel(80, 60);
    EXPECT_GE(qRed(c), 235) << f;
    EXPECT_LE(qGreen(c), 20) << f;
    EXPECT_LE(qBlue(c), 20) << f;
  }
}

TEST_F(PlayerTest, StopNewOpenAndDestructionDuringPlayback) {
  for (int round = 0; round < 3; ++round) {
    auto p = std::make_unique<TFFPlayer>();
    TRecorder rec;
    rec.Bind(*p);
    ASSERT_TRUE(p->Open(Video("h264_25_bframes_aac.mp4")));
    ASSERT_TRUE(WaitFor([&] { return rec.Positions.size() >= 3; }));
    if (round == 0) {
      ASSERT_TRUE(p->Open(Video("vp9_29.97.webm")));  // replaces the playing one
      EXPECT_EQ(rec.FileOpens, 2);
      ASSERT_TRUE(WaitFor([&] { return rec.Count(psStop) == 1 && rec.Count(psPlay) == 2; }));
    } else if (round == 1) {
      p->Stop(true);
      EXPECT_FALSE(p->IsOpen());
    }
    p.reset();  // joins whatever still runs
    QCoreApplication::processEvents();
  }
}

TEST_F(PlayerTest, VideoPanelShowsThePictureInItsAspectCentredOnBlack) {
  TVideoPanel panel;
  panel.resize(400, 100);
  TFFPlayer p;
  TRecorder rec;
  rec.Bind(p);
  ASSERT_TRUE(p.Open(Video("h264_641x481.mp4"), &panel, true));
  EXPECT_EQ(panel.Picture().size(), QSize(641, 481));
  const QRect r = panel.PictureRect();
  EXPECT_EQ(r.height(), 100);
  EXPECT_NEAR(r.width(), 133, 1);
  EXPECT_NEAR(r.left(), (400 - r.width()) / 2, 1);
  QImage shot = panel.grab().toImage();
  EXPECT_EQ(shot.pixel(5, 50), qRgb(0, 0, 0));
  EXPECT_EQ(shot.pixel(395, 50), qRgb(0, 0, 0));
  EXPECT_GT(qGray(shot.pixel(r.left() + 5, 5)), 200);  // the always-white marker block
  // The picture on screen is the one captured, step after step.
  for (int i = 1; i <= 3; ++i) {
    p.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return !rec.PositionIndices.empty() && rec.PositionIndices.back() == i; }));
    EXPECT_EQ(panel.Picture(), p.CurrentFrame());
    EXPECT_EQ(ReadFrameIndex(panel.Picture()), i);
  }
  // A file that fails to open ends the video shown: black.
  EXPECT_FALSE(p.Open(Video("random_bytes.mp4"), &panel));
  EXPECT_TRUE(panel.PictureRect().isEmpty());
  ASSERT_TRUE(p.Open(Video("h264_641x481.mp4"), &panel, true));
  EXPECT_FALSE(panel.PictureRect().isEmpty());
  p.Stop();
  ASSERT_TRUE(WaitFor([&] { return rec.Count(psStop) == 2; }));
  EXPECT_TRUE(panel.PictureRect().isEmpty());
  shot = panel.grab().toImage();
  EXPECT_EQ(shot.pixel(200, 50), qRgb(0, 0, 0));
}

}  // namespace
