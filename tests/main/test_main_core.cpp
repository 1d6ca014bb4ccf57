// Layout figures, number boxes, the open filter, the time stamp and the capture state
// machine, driven by a fake player whose frames carry their index.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <deque>
#include <functional>
#include <tuple>
#include <vector>

#include "main/capture.h"
#include "main/go_to_frame.h"
#include "strip/thumbnails_model.h"
#include "main/main_layout.h"
#include "support/testenv.h"
#include "main/fonts.h"
#include "main/video_files.h"
#include "app/number_box_keys.h"

// ---- layout -----------------------------------------------------------------------------

TEST(MainLayout, WindowSizeFromScreen) {
  struct Case { int sw, sh, w, h; } cases[] = {
      {1024, 768, 760, 550}, {1280, 1024, 900, 650}, {800, 600, 760, 540},
      {1101, 769, 900, 650}, {1100, 601, 760, 550},
      {900, 560, 760, 540},
      {760, 540, 760, 540},    // a screen at the minimum size: the minimum wins
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MainWindowSize(c.sw, c.sh), QSize(c.w, c.h)) << c.sw << "x" << c.sh;
  }
}

TEST(MainLayout, CaptureAreaSwitchesRowsAt980) {
  const TCaptureLayout one = CaptureAreaLayout(980);
  EXPECT_TRUE(one.OneRow);
  EXPECT_EQ(one.AreaHeight, 68);
  EXPECT_EQ(one.FlowPanel, QRect(0, 0, 956, 68));
  int x = 0;
  for (int i = 0; i < cbCount; ++i) {
    EXPECT_EQ(one.Buttons[i].top(), 17) << i;  // all on the first row
    EXPECT_GT(one.Buttons[i].left(), x) << i;
    x = one.Buttons[i].right();
  }
  EXPECT_LE(one.Buttons[cbNext50].right(), one.FlowPanel.width());
  EXPECT_EQ(one.Buttons[cbSingle].left(), 10);
  EXPECT_EQ(one.Buttons[cbStop].left(), 10 + 149 + 3 + 5);

  const TCaptureLayout two = CaptureAreaLayout(979);
  EXPECT_FALSE(two.OneRow);
  EXPECT_EQ(two.AreaHeight, 95);
  EXPECT_EQ(two.FlowPanel, QRect((979 - 24 - 490) / 2, 0, 490, 95));
  for (int i : {cbSingle, cbStop, cbCustom}) EXPECT_EQ(two.Buttons[i].top(), 10) << i;
  for (int i : {cbNext10, cbNext50}) EXPECT_EQ(two.Buttons[i].top(), 10 + 32 + 3 + 8) << i;
  EXPECT_EQ(two.Buttons[cbNext10].left(), 10);
  EXPECT_LE(two.Buttons[cbNext50].bottom(), 95);
  EXPECT_LE(two.Buttons[cbCustom].right(), 490);

  // The narrowest window: the flow panel is centred in what the right panel leaves.
  const TCaptureLayout narrow = CaptureAreaLayout(760 - 220);
  EXPECT_EQ(narrow.FlowPanel.left(), (540 - 24 - 490) / 2);
}

// ---- number boxes and the open filter -------------------------------------------------------

TEST(OptionsNumbers, DigitsAndBackspaceOnly) {
  for (char c = '0'; c <= '9'; ++c) EXPECT_TRUE(IsNumberBoxChar(QLatin1Char(c)));
  EXPECT_TRUE(IsNumberBoxChar(QChar(8)));
  for (QChar c : {QChar('a'), QChar('-'), QChar(' '), QChar(0x16) /* Ctrl+V */, QChar(0x0663) /* Arabic 3 */, QChar(13)})
    EXPECT_FALSE(IsNumberBoxChar(c)) << int(c.unicode());
}

TEST(OptionsNumbers, FallbacksForEmptyOrBadText) {
  EXPECT_EQ(ReadBoxNumber("", 10), 10);
  EXPECT_EQ(ReadBoxNumber("", 5), 5);
  EXPECT_EQ(ReadBoxNumber("", 1000), 1000);
  EXPECT_EQ(ReadBoxNumber("12a", 10), 10);
  EXPECT_EQ(ReadBoxNumber("99999999999", 1000), 1000);  // not a 32-bit number
  EXPECT_EQ(ReadBoxNumber("0", 10), 0);                 // taken as it is
  EXPECT_EQ(ReadBoxNumber("007", 10), 7);
  EXPECT_EQ(ReadBoxNumber("2147483647", 1), 2147483647);
}

TEST(OpenFilter, MatchesExtensionsInAnyCase) {
  const QString dir = NewTestDir(QStringLiteral("filter"));
  const QStringList names = {"clip.mp4", "Clip.Mkv", "CLIP.AVI", "movie.mpeg", "a.Ts", "notes.txt", "clip.mp4.txt"};
  for (const QString& n : names) {
    QFile f(dir + "/" + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QStringList seen = QDir(dir).entryList(SupportedVideoPatterns(), QDir::Files | QDir::CaseSensitive, QDir::Name);
  EXPECT_EQ(seen, (QStringList{"CLIP.AVI", "Clip.Mkv", "a.Ts", "clip.mp4", "movie.mpeg"}));
  EXPECT_TRUE(IsSupportedVideoFile("x/Clip.Mkv"));
  EXPECT_FALSE(IsSupportedVideoFile("notes.txt"));
  EXPECT_TRUE(VideoOpenFilters().first().startsWith("All Supported Video Files ("));
}

// ---- time stamp ------------------------------------------------------------------------

namespace {
QImage GreyFrame(int w, int h) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(QColor(90, 90, 90));
  return img;
}
}  // namespace

TEST(TimeStamp, RedTextInsideTheBottomRightCorner) {
  for (const QSize size : {QSize(320, 240), QSize(97, 31)}) {
    QImage B = GreyFrame(size.width(), size.height());
    const QImage before = B;
    StampPlayTime(B, 83456000);  // 01:23.456
    const QFontMetrics fm(TimeStampFont());
    const int TW = fm.horizontalAdvance(QStringLiteral("01:23.456")), TH = fm.height();
    const QRect box(B.width() - TW - 2, B.height() - TH - 2, TW, TH);
    int red = 0;
    for (int y = 0; y < B.height(); ++y)
      for (int x = 0; x < B.width(); ++x) {
        const QRgb p = B.pixel(x, y);
        if (box.contains(x, y)) {
          if (p == qRgb(255, 0, 0)) ++red;
          else EXPECT_EQ(p, before.pixel(x, y)) << x << "," << y;  // no background box, no blend
        } else {
          ASSERT_EQ(p, before.pixel(x, y)) << "outside the text at " << x << "," << y;
        }
      }
    EXPECT_GT(red, 40);
    // The text reaches near the right and bottom edges of its box.
    bool nearRight = false;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.right() - 3; x <= box.right(); ++x) nearRight |= B.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(nearRight);
  }
}

TEST(TimeStamp, HoursAndEmptyPicture) {
  QImage a = GreyFrame(200, 60), b = GreyFrame(200, 60);
  StampPlayTime(a, 3723456000LL);  // 01:02:03.456: longer text starts further left
  StampPlayTime(b, 83456000);
  auto leftmostRed = [](const QImage& img) {
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) == qRgb(255, 0, 0)) return x;
    return -1;
  };
  EXPECT_LT(leftmostRed(a), leftmostRed(b));
  QImage empty;
  StampPlayTime(empty, 1000);  // nothing happens
  EXPECT_TRUE(empty.isNull());
}

// ---- capture state machine ---------------------------------------------------------------

namespace {
// A player of numbered frames: frame i is a 32 x 24 picture whose red channel is i, shown
// at i x 40 ms. Steps are answered later, as the real player does through its event queue.
class TFakePlayer : public TCapturePlayer {
 public:
  int Shown = 0;
  bool Paused = false;
  int PendingSteps = 0;
  int Steps = 0;
  QImage Frame;
  bool Open = true;
  int Last = 1 << 30;  // the last frame of the video: a step there reports nothing

  QImage CurrentFrame() override {
    if (!Open) {
      Frame = QImage();
      return Frame;
    }
    Frame = QImage(32, 24, QImage::Format_RGB888);
    Frame.fill(QColor(Shown, 0, 0));
    return Frame;
  }
  int64_t CurrentPTS() override { return Open ? int64_t(Shown) * 40000 : 0; }
  void Pause() override { Paused = true; }
  void TogglePause() override { Paused = !Paused; }
  void StepToNextFrame() override {
    Paused = true;
    ++Steps;
    if (Open && Shown + PendingSteps < Last) ++PendingSteps;
  }
  QString FileName() override { return Open ? QStringLiteral("/videos/clip.mp4") : QString(); }
  int64_t Duration() override { return Open ? 8000000 : -1; }
  int64_t CurrentFrameNumber() override { return Open ? Shown : -1; }
};

class TTestCapture : public TFrameCapture {
 public:
  TFakePlayer Player;
  std::vector<int> Strip;  // index of each appended frame
  std::vector<QImage> Pictures;
  bool Normal = true;
  bool Stamp = false;

  void SetCaptureButtonNormal(bool v) override { Normal = v; }
  TCapturePlayer* CapturePlayer() override { return &Player; }
  void AppendToStrip(const QImage& B) override {
    if (B.width() == 0 || B.height() == 0) return;
    Strip.push_back(qRed(B.pixel(0, 0)));
    Pictures.push_back(B.copy());
  }
  bool AddTimeWatermark() const override { return Stamp; }
  QStringList Infos;  // what the user was told
  void CaptureInfo(const QString& text) override { Infos << text; }

  // Delivers the player's pending step reports, each running the by-frame step.
  void Deliver() {
    while (Player.PendingSteps > 0) {
      --Player.PendingSteps;
      ++Player.Shown;
      CaptureByFrameStep();
    }
  }
};
}  // namespace

TEST(CaptureByFrame, CapturesEveryMPlusFirstFrameAndEndsOneAfter) {
  struct Case { int n, m; std::vector<int> frames; int endsOn; } cases[] = {
      {10, 0, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16},  // Next 10 from frame 5
      {3, 2, {8, 11, 14}, 15},                            // N = 3, M = 2: frames 3, 6, 9 after the start
      {0, 0, {6}, 7},                                     // N = 0 captures one frame
      {0, 4, {10}, 11},
      {1, 0, {6}, 7},
  };
  for (const auto& c : cases) {
    TTestCapture cap;
    cap.Player.Shown = 5;
    cap.StartCaptureByFrame(c.n, c.m);
    EXPECT_TRUE(cap.Player.Paused);
    EXPECT_FALSE(cap.Normal);
    EXPECT_TRUE(cap.CapturingByFrame);
    cap.Deliver();
    EXPECT_EQ(cap.Strip, c.frames) << "N=" << c.n << " M=" << c.m;
    EXPECT_EQ(cap.Player.Shown, c.endsOn);
    EXPECT_FALSE(cap.CapturingByFrame);
    EXPECT_TRUE(cap.Normal);
    EXPECT_TRUE(cap.Player.Paused);
  }
}

TEST(CaptureByFrame, StopCaptureAndPlayerStatesEndIt) {
  TTestCapture cap;
  cap.StartCaptureByFrame(10, 0);
  cap.Player.PendingSteps = 0;
  cap.Player.Shown = 1;
  cap.CaptureByFrameStep();  // one frame captured
  cap.Player.PendingSteps = 0;
  cap.StopCapture();
  EXPECT_FALSE(cap.CapturingByFrame);
  EXPECT_TRUE(cap.Normal);
  cap.Player.Shown = 2;
  cap.CaptureByFrameStep();  // a late report captures nothing
  EXPECT_EQ(cap.Strip.size(), 1u);

  // psPause / psStep: buttons back to normal, but a by-frame capture goes on.
  TTestCapture c2;
  c2.StartCaptureByFrame(3, 0);
  c2.PlayerPausedOrStepped();
  EXPECT_TRUE(c2.Normal);
  EXPECT_TRUE(c2.CapturingByFrame);
  c2.Deliver();
  EXPECT_EQ(c2.Strip.size(), 3u);

  // psStop / psEnd: Stop Capture.
  TTestCapture c3;
  c3.StartCaptureByFrame(3, 0);
  c3.PlayerStoppedOrEnded();
  EXPECT_FALSE(c3.CapturingByFrame);
  EXPECT_TRUE(c3.Normal);
}

TEST(CaptureWithoutFrames, NoVideoStartsNothingAndSaysWhy) {
  const std::function<void(TTestCapture&)> starts[] = {
      [](TTestCapture& c) { c.SingleCapture(); },
      [](TTestCapture& c) { c.StartCaptureByFrame(10, 0); },
      [](TTestCapture& c) { c.StartCaptureByTime(500); },
  };
  for (const auto& start : starts) {
    TTestCapture cap;
    cap.Player.Open = false;
    start(cap);
    cap.Deliver();
    EXPECT_EQ(cap.Infos, QStringList{"No frame was captured because no video is open."});
    EXPECT_FALSE(cap.CapturingByFrame);
    EXPECT_FALSE(cap.TimedCaptureOn());
    EXPECT_TRUE(cap.Normal);
    EXPECT_EQ(cap.Player.Steps, 0);
    EXPECT_FALSE(cap.Player.Paused);
    EXPECT_TRUE(cap.Strip.empty());
  }
}

TEST(CaptureWithoutFrames, TheEndOfTheVideoSaysHowManyOfTheFramesCame) {
  // The player reports the end after `frames` more frames (by-frame captures of 10).
  struct Case { int frames; const char* info; } cases[] = {
      {0, "No frame was captured because the end of the video was reached."},
      {3, "Only 3 of the 10 frames were captured because the end of the video was reached."},
  };
  for (const Case& c : cases) {
    TTestCapture cap;
    cap.Player.Last = c.frames;
    cap.StartCaptureByFrame(10, 0);
    cap.Deliver();
    cap.PlayerEnded();
    EXPECT_EQ(cap.Strip.size(), size_t(c.frames));
    EXPECT_EQ(cap.Infos, QStringList{c.info});
    EXPECT_FALSE(cap.CapturingByFrame);
    EXPECT_TRUE(cap.Normal);
  }
  // A timed capture that took frames, a finished capture and plain playback end quietly;
  // a timed capture started on the last frame says why it took none.
  TTestCapture timed;
  timed.StartCaptureByTime(200);
  timed.TimerCaptureByTimeTimer();
  timed.PlayerEnded();
  EXPECT_FALSE(timed.TimedCaptureOn());
  TTestCapture done;
  done.StartCaptureByFrame(2, 0);
  done.Deliver();
  done.PlayerEnded();
  TTestCapture playing;
  playing.PlayerEnded();
  EXPECT_TRUE(timed.Infos.isEmpty() && done.Infos.isEmpty() && playing.Infos.isEmpty());
  TTestCapture late;
  late.StartCaptureByTime(200);
  late.PlayerEnded();
  EXPECT_EQ(late.Infos, QStringList{"No frame was captured because the end of the video was reached."});
}

TEST(CaptureSingle, ThePictureNowShownStampedOnlyWhenAsked) {
  TTestCapture cap;
  cap.Player.Shown = 7;
  cap.SingleCapture();
  EXPECT_FALSE(cap.Player.Paused);
  ASSERT_EQ(cap.Strip, std::vector<int>{7});
  const QImage plain = cap.Pictures[0];
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x) ASSERT_EQ(plain.pixel(x, y), qRgb(7, 0, 0));

  // With the stamp on: the same picture with the play time drawn on it.
  struct TWide : TFakePlayer {
    QImage CurrentFrame() override {
      Frame = QImage(160, 40, QImage::Format_RGB888);
      Frame.fill(QColor(7, 0, 0));
      return Frame;
    }
  };
  struct TWideCapture : TTestCapture {
    TWide Wide;
    TCapturePlayer* CapturePlayer() override { return &Wide; }
  } wide;
  wide.Stamp = true;
  wide.Wide.Shown = 2086;  // 83.44 s
  wide.SingleCapture();
  ASSERT_EQ(wide.Pictures.size(), 1u);
  QImage expected(160, 40, QImage::Format_RGB888);
  expected.fill(QColor(7, 0, 0));
  QImage unstamped = expected;
  StampPlayTime(expected, 2086LL * 40000);
  EXPECT_EQ(wide.Pictures[0], expected);
  EXPECT_NE(wide.Pictures[0], unstamped);

  // No video: nothing is appended.
  TTestCapture none;
  none.Player.Open = false;
  none.SingleCapture();
  EXPECT_TRUE(none.Strip.empty());
}

TEST(CaptureSource, EveryModeGivesTheStripTheFramesVideoTimeAndNumber) {
  // A capture into a real strip model, as the main window's is.
  struct TStripCapture : TTestCapture {
    TThumbsModel Model;
    void AppendCapturedFrame(const QImage& B, const TFrameSource& Source) override {
      TTestCapture::AppendCapturedFrame(B, Source);
      Model.AppendItem(B, Source);
    }
    // (frame index, source time, source number) of every frame of the strip.
    std::vector<std::tuple<int, qint64, qint64>> Got() const {
      std::vector<std::tuple<int, qint64, qint64>> r;
      for (const TThumbFrame* f : Model.ThumbsList()) {
        EXPECT_EQ(f->Source.VideoFile, "/videos/clip.mp4");
        EXPECT_EQ(f->Source.Duration, 8000000);
        r.emplace_back(qRed(f->Bitmap.pixel(0, 0)), f->Source.PTS, f->Source.FrameNumber);
      }
      return r;
    }
  };
  using T = std::vector<std::tuple<int, qint64, qint64>>;
  TStripCapture single;
  single.Player.Shown = 7;
  single.SingleCapture();
  EXPECT_EQ(single.Got(), (T{{7, 280000, 7}}));
  EXPECT_EQ(single.Strip.size(), 1u);  // AppendToStrip still sees every capture

  TStripCapture byFrame;
  byFrame.Player.Shown = 5;
  byFrame.StartCaptureByFrame(3, 1);
  byFrame.Deliver();
  EXPECT_EQ(byFrame.Got(), (T{{7, 280000, 7}, {9, 360000, 9}, {11, 440000, 11}}));

  TStripCapture timed;
  timed.StartCaptureByTime(500);
  for (int shown : {12, 25}) {
    timed.Player.Shown = shown;
    timed.TimerCaptureByTimeTimer();
  }
  EXPECT_EQ(timed.Got(), (T{{12, 480000, 12}, {25, 1000000, 25}}));

  TStripCapture none;
  none.Player.Open = false;
  EXPECT_FALSE(none.CaptureSource().IsKnown());
  none.SingleCapture();
  EXPECT_EQ(none.Model.ItemsCount(), 0);
}

TEST(CaptureByTime, TicksCaptureAndPauseEndsIt) {
  TTestCapture cap;
  cap.Player.Paused = true;  // the Options command paused it
  cap.StartCaptureByTime(500);
  EXPECT_FALSE(cap.Player.Paused);  // resumed
  EXPECT_FALSE(cap.Normal);
  EXPECT_TRUE(cap.TimedCaptureOn());
  for (int i = 0; i < 3; ++i) {
    cap.Player.Shown += 12;
    cap.TimerCaptureByTimeTimer();
  }
  EXPECT_EQ(cap.Strip, (std::vector<int>{12, 24, 36}));
  cap.PlayerPausedOrStepped();
  EXPECT_FALSE(cap.TimedCaptureOn());
  EXPECT_TRUE(cap.Normal);
  cap.TimerCaptureByTimeTimer();  // a tick already queued captures nothing
  EXPECT_EQ(cap.Strip.size(), 3u);

  // An interval of 0 never ticks but stays on until stopped.
  TTestCapture zero;
  zero.StartCaptureByTime(0);
  EXPECT_TRUE(zero.TimedCaptureOn());
  EXPECT_FALSE(zero.Normal);
  zero.StopCapture();
  EXPECT_FALSE(zero.TimedCaptureOn());
  EXPECT_TRUE(zero.Normal);
}

// ---- Go to Frame ----------------------------------------------------------------------------

TEST(GoToFrame, ReadsANumberOrAPlayTime) {
  using K = TGoToTarget::TKind;
  struct Case {
    const char* text;
    K kind;
    int64_t value;
  } cases[] = {
      {"0", K::Frame, 0},
      {" 1234 ", K::Frame, 1234},
      {"01:02.345", K::Time, 62345000},
      {"1:02:03.5", K::Time, 3723500000},
      {"62.5", K::Time, 62500000},
      {"7s", K::Time, 7000000},
      {"0:07", K::Time, 7000000},
      {"00:00.000001", K::Time, 1},
      {"", K::None, -1},
      {"-3", K::None, -1},
      {"12a", K::None, -1},
      {"1:2:3:4", K::None, -1},
      {"1.2.3", K::None, -1},
  };
  for (const Case& c : cases) {
    const TGoToTarget t = ParseGoToTarget(QString::fromUtf8(c.text));
    EXPECT_EQ(t.Kind, c.kind) << c.text;
    if (c.kind != K::None) {
      EXPECT_EQ(t.Value, c.value) << c.text;
    }
  }
}

TEST(GoToFrame, TimeToSeekToOrWhyNot) {
  TGoToVideo video;
  video.DurationUs = 6000000;
  QString error;
  // Before the frames are indexed: times only.
  EXPECT_EQ(GoToTime(ParseGoToTarget("2.5"), video, &error), 2500000);
  EXPECT_EQ(GoToTime(ParseGoToTarget("12"), video, &error), -1);
  EXPECT_EQ(error, "Frame numbers are not known yet; try again in a moment, or type a play time.");
  video.FrameCount = 150;
  video.FrameTime = [](int64_t n) { return n * 40000 + 7; };
  EXPECT_EQ(GoToTime(ParseGoToTarget("12"), video, &error), 12 * 40000 + 7);
  EXPECT_EQ(GoToTime(ParseGoToTarget("149"), video, &error), 149 * 40000 + 7);
  EXPECT_EQ(GoToTime(ParseGoToTarget("150"), video, &error), -1);
  EXPECT_EQ(error, "The video has frames 0 to 149.");
  EXPECT_EQ(GoToTime(ParseGoToTarget("00:06.001"), video, &error), -1);
  EXPECT_EQ(error, "The video is only 00:06.000 long.");
  EXPECT_EQ(GoToTime(ParseGoToTarget("frame"), video, &error), -1);
  EXPECT_EQ(error, "Type a frame number such as 1234 or a play time such as 01:02.345.");
  // What the box proposes: the frame shown, by number when known.
  EXPECT_EQ(GoToProposal(42, 1680000), "42");
  EXPECT_EQ(GoToProposal(-1, 1680000), "00:01.680");
}
