// The shot detector on made pictures and on real clips with known cuts, the capture of
// the first frame of every shot, and kinoclip --scenes / --contact-sheet as a user runs
// them (no display).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <algorithm>
#include <functional>

#include "app/command_line.h"
#include "desktop/AVLib.h"
#include "main/capture.h"
#include "shots/ShotDetector.h"
#include "shots/shot_commands.h"
#include "export/sheet_layout.h"
#include "support/testenv.h"

namespace {

// ---- made pictures -----------------------------------------------------------------------

// A picture of stripes in two colours, moved by `shift` pixels (a pan when it changes).
QImage Stripes(QColor a, QColor b, int shift, int width = 160) {
  QImage img(width, 90, QImage::Format_RGB888);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixelColor(x, y, ((x + shift) / 20 + y / 30) % 2 ? a : b);
  return img;
}

std::vector<int64_t> Starts(const std::vector<QImage>& frames) {
  TShotDetector d;
  for (const QImage& f : frames) d.Push(ShotFeaturesOf(f));
  d.Finish();
  return d.TakeShotStarts();
}

TEST(ShotDetector, CutsFoundFlashesAndPansLeftOut) {
  const QColor red(200, 40, 40), blue(30, 60, 200), green(40, 180, 60), grey(120, 120, 120);
  std::vector<QImage> frames;
  for (int i = 0; i < 20; ++i) frames.push_back(Stripes(red, grey, i * 3));        // 0..19 a slow pan
  for (int i = 0; i < 20; ++i) frames.push_back(Stripes(blue, green, i * 7));      // 20: cut; a fast pan
  frames[30] = QImage(160, 90, QImage::Format_RGB888);                             // 30: a white flash
  frames[30].fill(Qt::white);
  for (int i = 0; i < 2; ++i) frames[34 + size_t(i)] = Stripes(Qt::yellow, Qt::black, 0);  // 34-35: two frames of else
  for (int i = 0; i < 15; ++i) frames.push_back(Stripes(grey, red, 0));            // 40: cut to a still
  frames.push_back(Stripes(green, blue, 0));                                       // 55: a one-frame shot at the end
  EXPECT_EQ(Starts(frames), (std::vector<int64_t>{0, 20, 40, 55}));
}

TEST(ShotDetector, DecidesWithinItsWindowAndKeepsLittle) {
  TShotDetector d;
  const TShotFeatures a = ShotFeaturesOf(Stripes(Qt::red, Qt::black, 0));
  const TShotFeatures b = ShotFeaturesOf(Stripes(Qt::blue, Qt::white, 0));
  for (int i = 0; i < 1000; ++i) d.Push(i < 500 ? a : b);
  // Every frame but the last few is decided as the frames come.
  EXPECT_GE(d.Decided(), 1000 - TShotDetector::kLag);
  EXPECT_EQ(d.TakeShotStarts(), (std::vector<int64_t>{0, 500}));
  d.Finish();
  EXPECT_EQ(d.Decided(), 1000);
  EXPECT_TRUE(d.TakeShotStarts().empty());
}

// A blend of two pictures: share b of the second.
QImage Blend(const QImage& a, const QImage& b, double share) {
  QImage out(a.size(), QImage::Format_RGB888);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      out.setPixelColor(x, y, QColor::fromRgbF(float(p.redF() * (1 - share) + q.redF() * share),
                                               float(p.greenF() * (1 - share) + q.greenF() * share),
                                               float(p.blueF() * (1 - share) + q.blueF() * share)));
    }
  return out;
}

TEST(ShotDetector, GradualChangesStartAShotOnceAtTheirMiddle) {
  const QImage a = Stripes(QColor(200, 40, 40), QColor(120, 120, 120), 0);
  const QImage b = Stripes(QColor(30, 60, 200), QColor(40, 180, 60), 10);
  QImage black(a.size(), QImage::Format_RGB888);
  black.fill(Qt::black);
  const auto run = [](int n, const std::function<QImage(int)>& frame) {
    std::vector<QImage> frames;
    for (int i = 0; i < n; ++i) frames.push_back(frame(i));
    return Starts(frames);
  };
  const auto ramp = [](int i, int from, int frames) { return std::clamp(double(i - from) / frames, 0.0, 1.0); };
  // A dissolve of 16 frames from frame 30: frame 38 is half of each.
  EXPECT_EQ(run(80, [&](int i) { return Blend(a, b, ramp(i, 30, 16)); }), (std::vector<int64_t>{0, 38}));
  // Longer than the longest span seen whole: 32 frames from frame 20, half at 36.
  const std::vector<int64_t> slow = run(100, [&](int i) { return Blend(a, b, ramp(i, 20, 32)); });
  ASSERT_EQ(slow.size(), 2u);
  EXPECT_NEAR(double(slow[1]), 36, 1);
  // A fade out over 10 frames from frame 30 (black at 40) and in over 10.
  EXPECT_EQ(run(90, [&](int i) { return i <= 40 ? Blend(a, black, ramp(i, 30, 10)) : Blend(black, b, ramp(i, 40, 10)); }),
            (std::vector<int64_t>{0, 40}));
  // A cut in the middle of what looks gradual around it is the start, once.
  EXPECT_EQ(run(80, [&](int i) { return i < 40 ? Blend(a, black, ramp(i, 30, 20) / 2) : Blend(b, black, 0.3); }),
            (std::vector<int64_t>{0, 40}));
  // The same picture fading down and up again, or lit ever brighter: no change of shot.
  EXPECT_EQ(run(90, [&](int i) { return Blend(a, black, i < 45 ? ramp(i, 30, 15) : 1 - ramp(i, 45, 15)); }),
            (std::vector<int64_t>{0}));
  EXPECT_EQ(run(60, [&](int i) { return Blend(black, a, ramp(i, 10, 40)); }), (std::vector<int64_t>{0}));
}

TEST(ShotTimeText, MinutesThenHours) {
  const struct { int64_t us; const char* text; } cases[] = {
      {0, "00:00.000"}, {1520000, "00:01.520"}, {83456000, "01:23.456"}, {3599999000, "59:59.999"},
      {3600000000, "1:00:00.000"}, {3723456000, "1:02:03.456"}, {-5, "00:00.000"}};
  for (const auto& c : cases) EXPECT_EQ(ShotTimeText(c.us), QString::fromLatin1(c.text)) << c.us;
}

TEST(ShotCommandLine, OptionsReadAndRefused) {
  const auto parse = [](QStringList args) {
    args.prepend(QStringLiteral("kinoclip"));
    return ParseCommandLine(args);
  };
  TCommandLine c = parse({"--scenes", "a.mp4"});
  EXPECT_EQ(c.Action, TCommandLine::Scenes);
  EXPECT_EQ(c.Files, QStringList{"a.mp4"});
  c = parse({"--contact-sheet", "out", "a.mp4", "b.mkv", "--columns", "5", "--rows", "3", "--width", "800", "--label",
             "--by-shots"});
  EXPECT_EQ(c.Action, TCommandLine::ContactSheet);
  EXPECT_EQ(c.SheetOut, "out");
  EXPECT_EQ(c.Files, (QStringList{"a.mp4", "b.mkv"}));
  EXPECT_EQ(c.Columns, 5);
  EXPECT_EQ(c.Rows, 3);
  EXPECT_EQ(c.Width, 800);
  EXPECT_TRUE(c.Label && c.ByShots);
  const QStringList refused[] = {{"--scenes"},
                                 {"--scenes", "a", "b"},
                                 {"--scenes", "a", "--label"},
                                 {"--contact-sheet", "out"},
                                 {"--contact-sheet", "out", "a", "--columns", "0"},
                                 {"--contact-sheet", "out", "a", "--width", "wide"},
                                 {"--label", "a.mp4"},
                                 {"--scenes", "a", "--contact-sheet", "out", "b"}};
  for (const QStringList& args : refused) {
    c = parse(args);
    EXPECT_EQ(c.Action, TCommandLine::Refuse) << args.join(' ').toStdString();
    EXPECT_TRUE(c.Text.endsWith("Try 'kinoclip --help'.\n")) << c.Text.toStdString();
  }
  EXPECT_TRUE(parse({"--help"}).Text.contains("--contact-sheet OUT FILE..."));
}

// ---- real clips --------------------------------------------------------------------------

struct TClips {
  QString Dir;
  std::vector<int64_t> Cuts;  // shots.mp4's true cuts
  std::vector<int64_t> Gradual;  // gradual.mp4's true starts after the first
  QString Why;                // why there are none
};

const TClips& Clips() {
  static const TClips clips = [] {
    TClips c;
    const QString dir = QStringLiteral(KC_BINARY_DIR "/shotclips");
    QByteArray err;
    if (RunProgram(QStringLiteral("bash"), {QStringLiteral(KC_SOURCE_DIR "/tests/fixtures/shot-clips.sh"), dir}, nullptr,
                   &err) != 0) {
      c.Why = QStringLiteral("the shot clips cannot be made: ") + QString::fromLocal8Bit(err).trimmed();
      return c;
    }
    for (auto [name, list] : {std::pair{"shots.txt", &c.Cuts}, std::pair{"gradual.txt", &c.Gradual}}) {
      QFile f(dir + QLatin1Char('/') + QLatin1String(name));
      if (!f.open(QIODevice::ReadOnly)) {
        c.Why = QLatin1String(name) + QStringLiteral(" is missing");
        return c;
      }
      for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) list->push_back(l.trimmed().toLongLong());
    }
    c.Dir = dir;
    return c;
  }();
  return clips;
}

class RealShots : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    if (!LoadMediaLibrariesForTests(&why)) FAIL() << why.toStdString();
    if (Clips().Dir.isEmpty()) GTEST_SKIP() << Clips().Why.toStdString();
  }
  static QString Clip(const char* name) { return Clips().Dir + QLatin1Char('/') + QLatin1String(name); }
};

std::vector<TShot> Scan(const QString& file, int64_t startUs = 0, int64_t maxShots = -1) {
  TShotScan scan;
  scan.File = file;
  scan.StartUs = startUs;
  scan.MaxShots = maxShots;
  std::vector<TShot> shots;
  QString why;
  EXPECT_TRUE(ScanShots(scan, &shots, &why)) << why.toStdString();
  return shots;
}

TEST_F(RealShots, EveryCutFoundAtItsFrameWhateverTheKeyFrames) {
  const std::vector<TShot> shots = Scan(Clip("shots.mp4"));
  std::vector<int64_t> found, times;
  for (const TShot& s : shots) {
    found.push_back(s.FrameNumber);
    times.push_back(s.PtsUs);
  }
  std::vector<int64_t> expected = {0};
  expected.insert(expected.end(), Clips().Cuts.begin(), Clips().Cuts.end());
  EXPECT_EQ(found, expected);
  // 25 frames a second from 0: frame n at n x 40 ms.
  for (size_t i = 0; i < found.size(); ++i) EXPECT_EQ(times[i], found[i] * 40000) << found[i];
}

TEST_F(RealShots, NoCutInAFlashAPanOrFastMotion) {
  for (const char* clip : {"flash.mp4", "pan.mp4", "fast.mp4"}) {
    const std::vector<TShot> shots = Scan(Clip(clip));
    ASSERT_EQ(shots.size(), 1u) << clip << ": a cut at frame " << (shots.size() > 1 ? shots[1].FrameNumber : -1);
    EXPECT_EQ(shots[0].FrameNumber, 0);
  }
}

TEST_F(RealShots, DissolvesAndFadesStartAShotOnceAtTheirMiddle) {
  const std::vector<TShot> shots = Scan(Clip("gradual.mp4"));
  std::vector<int64_t> expected = {0};
  expected.insert(expected.end(), Clips().Gradual.begin(), Clips().Gradual.end());
  std::string found;
  for (const TShot& s : shots) found += std::to_string(s.FrameNumber) + " ";
  ASSERT_EQ(shots.size(), expected.size()) << found;
  for (size_t i = 0; i < shots.size(); ++i) {
    EXPECT_LE(std::llabs(shots[i].FrameNumber - expected[i]), 1) << found;
    EXPECT_EQ(shots[i].PtsUs, shots[i].FrameNumber * 40000);
  }
}

TEST_F(RealShots, FromAPositionOnlyLaterShotsAndAtMostAsMany) {
  // From frame 100 (inside the third shot): the next three starts, by time.
  const std::vector<TShot> shots = Scan(Clip("shots.mp4"), 100 * 40000, 3);
  ASSERT_EQ(shots.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shots[i].PtsUs, Clips().Cuts[2 + i] * 40000);
  // From a cut's own frame: that frame is the one shown, the next cut comes first.
  const std::vector<TShot> fromCut = Scan(Clip("shots.mp4"), Clips().Cuts[0] * 40000, 1);
  ASSERT_EQ(fromCut.size(), 1u);
  EXPECT_EQ(fromCut[0].PtsUs, Clips().Cuts[1] * 40000);
}

// A decoded picture in planes of its own: luma and colour differences at (x, y) from the
// functions, in studio range (or full range when the format says so).
struct TPlanes {
  std::vector<uint8_t> Y, U, V;
  AVFrame Frame{};
  TPlanes(int w, int h, AVPixelFormat format, const std::function<int(int, int, int)>& value) {
    const bool sub = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    const int cw = sub ? (w + 1) / 2 : w, ch = sub ? (h + 1) / 2 : h;
    Y.resize(size_t(w * h));
    U.resize(size_t(cw * ch));
    V.resize(U.size());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Y[size_t(y * w + x)] = uint8_t(value(0, x, y));
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) {
        U[size_t(y * cw + x)] = uint8_t(value(1, sub ? x * 2 : x, sub ? y * 2 : y));
        V[size_t(y * cw + x)] = uint8_t(value(2, sub ? x * 2 : x, sub ? y * 2 : y));
      }
    Frame.width = w;
    Frame.height = h;
    Frame.format = format;
    Frame.data[0] = Y.data();
    Frame.data[1] = U.data();
    Frame.data[2] = V.data();
    Frame.linesize[0] = w;
    Frame.linesize[1] = Frame.linesize[2] = cw;
  }
};

TEST_F(RealShots, FeaturesFromTheDecodersPlanesAsFromThePicture) {
  // Bands of grey and colour: what the decoder's planes give is what the same picture
  // scaled as a whole gives, in either range and through the scaler for odd formats.
  const auto studio = [](int plane, int x, int y) {
    if (plane == 0) return 16 + (x / 40 + y / 45) % 2 * 150 + x % 40;
    return plane == 1 ? 128 + (y / 60) * 10 - 30 : 128 - (x / 80) * 8 + 20;
  };
  const auto full = [&](int plane, int x, int y) {
    const int v = studio(plane, x, y);
    return plane == 0 ? (v - 16) * 255 / 219 : 128 + (v - 128) * 255 / 224;
  };
  TPlanes limited(640, 360, AV_PIX_FMT_YUV420P, studio), wide(640, 360, AV_PIX_FMT_YUVJ420P, full),
      all(640, 360, AV_PIX_FMT_YUV444P, studio), odd(640, 360, AV_PIX_FMT_YUV410P, studio),
      tiny(48, 27, AV_PIX_FMT_YUV420P, [&](int plane, int x, int y) { return studio(plane, x * 40 / 3, y * 40 / 3); });
  // YUV410P's chroma is a quarter each way: filled as 4:2:0 above, so rebuilt here.
  odd.U.assign(size_t(160 * 90), 0);
  odd.V.assign(odd.U.size(), 0);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 160; ++x) {
      odd.U[size_t(y * 160 + x)] = uint8_t(studio(1, x * 4, y * 4));
      odd.V[size_t(y * 160 + x)] = uint8_t(studio(2, x * 4, y * 4));
    }
  odd.Frame.data[1] = odd.U.data();
  odd.Frame.data[2] = odd.V.data();
  odd.Frame.linesize[1] = odd.Frame.linesize[2] = 160;
  TFrameFeatures reader;
  TShotFeatures base, other;
  ASSERT_TRUE(reader.Of(&limited.Frame, &base));
  for (TPlanes* p : {&wide, &all, &odd}) {
    ASSERT_TRUE(reader.Of(&p->Frame, &other)) << p->Frame.format;
    EXPECT_LT(ShotDistance(base, other), 0.03) << p->Frame.format;
  }
  ASSERT_TRUE(reader.Of(&tiny.Frame, &other));  // smaller than the grid: blurred, still the same
  EXPECT_LT(ShotDistance(base, other), 0.3);
}

TEST_F(RealShots, UnreadableFilesSayWhy) {
  const QString dir = NewTestDir(QStringLiteral("bad"));
  const QString text = dir + QStringLiteral("/notes.mp4");
  WriteWholeFile(text, "not a video at all\n");
  for (const QString& file : {text, dir + QStringLiteral("/missing.mp4")}) {
    TShotScan scan;
    scan.File = file;
    QString why;
    EXPECT_FALSE(ScanShots(scan, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
  }
}

// ---- capture of the first frame of every shot ---------------------------------------------

// A player that shows what it was last sent to; its seek reports come when Deliver says.
class TSeekingPlayer : public TCapturePlayer {
 public:
  QString File;
  int64_t Pts = 0;
  int64_t Pending = -1;
  QImage CurrentFrame() override {
    QImage img(16, 9, QImage::Format_RGB888);
    img.fill(Qt::gray);
    return img;
  }
  int64_t CurrentPTS() override { return Pts; }
  void Pause() override {}
  void TogglePause() override {}
  void StepToNextFrame() override {}
  QString FileName() override { return File; }
  bool HasVideo() override { return true; }
  void SeekExact(int64_t ptsUs) override { Pending = ptsUs; }
};

class TShotCapture : public TFrameCapture {
 public:
  TSeekingPlayer Player;
  std::vector<int64_t> Taken;  // the play time of each captured frame
  bool Normal = true;
  QStringList Infos;
  void SetCaptureButtonNormal(bool v) override { Normal = v; }
  TCapturePlayer* CapturePlayer() override { return &Player; }
  void AppendToStrip(const QImage&) override {}
  void AppendCapturedFrame(const QImage& B, const TFrameSource& source) override {
    EXPECT_FALSE(B.isNull());
    Taken.push_back(source.PTS);
  }
  void CaptureInfo(const QString& text) override { Infos << text; }
  double ShotThreshold() const override { return kDefaultShotThreshold; }
  // Runs until the capture ends: the search's reports come through the event queue, each
  // seek is answered with its position report.
  void RunToEnd() {
    while (!Normal) {
      if (Player.Pending >= 0) {
        Player.Pts = Player.Pending;
        Player.Pending = -1;
        CaptureByFrameStep();
      } else {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      }
    }
  }
};

TEST_F(RealShots, CaptureTakesTheNextShotsStartsFromTheFrameShown) {
  const std::vector<int64_t>& cuts = Clips().Cuts;
  TShotCapture cap;
  cap.Player.File = Clip("shots.mp4");
  cap.Player.Pts = 100 * 40000;
  cap.StartCaptureByShots(3);
  EXPECT_FALSE(cap.Normal);
  EXPECT_TRUE(cap.CapturingByShots());
  cap.RunToEnd();
  EXPECT_EQ(cap.Taken, (std::vector<int64_t>{cuts[2] * 40000, cuts[3] * 40000, cuts[4] * 40000}));
  EXPECT_FALSE(cap.CapturingByShots());
  EXPECT_TRUE(cap.Infos.isEmpty());

  // Near the end fewer shots are left than asked for: those, and the user is told.
  TShotCapture tail;
  tail.Player.File = Clip("shots.mp4");
  tail.Player.Pts = (cuts[cuts.size() - 2] - 5) * 40000;
  tail.StartCaptureByShots(20);
  tail.RunToEnd();
  EXPECT_EQ(tail.Taken, (std::vector<int64_t>{cuts[cuts.size() - 2] * 40000, cuts.back() * 40000}));
  ASSERT_EQ(tail.Infos.size(), 1);
  EXPECT_TRUE(tail.Infos[0].startsWith(QStringLiteral("Only 2 of the 20"))) << tail.Infos[0].toStdString();
}

TEST_F(RealShots, StopCaptureEndsTheSearch) {
  TShotCapture cap;
  cap.Player.File = Clip("shots.mp4");
  cap.StartCaptureByShots(5);
  cap.StopCapture();  // before any report came
  EXPECT_TRUE(cap.Normal);
  EXPECT_FALSE(cap.CapturingByShots());
  QCoreApplication::processEvents();  // what the search had queued is dropped
  EXPECT_TRUE(cap.Taken.empty());
  EXPECT_EQ(cap.Player.Pending, -1);
}

// ---- the command line --------------------------------------------------------------------

struct TRun {
  int Code = -1;
  QStringList Out, Err;
};

// kinoclip as a user runs it from a terminal without any display.
TRun RunKinoclip(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KC_KINOCLIP_EXE), args);
  p.waitForFinished(-1);
  TRun r;
  r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  const auto lines = [](const QByteArray& b) {
    QStringList l = QString::fromLocal8Bit(b).split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
    return l;
  };
  r.Out = lines(p.readAllStandardOutput());
  r.Err = lines(p.readAllStandardError());
  return r;
}

TEST_F(RealShots, ScenesPrintsEveryStartAndFailsInOneLine) {
  TRun r = RunKinoclip({"--scenes", Clip("shots.mp4")});
  EXPECT_EQ(r.Code, 0);
  QStringList expected = {QStringLiteral("00:00.000")};
  for (int64_t cut : Clips().Cuts) expected << ShotTimeText(cut * 40000);
  EXPECT_EQ(r.Out, expected);
  EXPECT_EQ(expected[1], QStringLiteral("00:01.520"));

  const QString missing = NewTestDir(QStringLiteral("scenes")) + QStringLiteral("/missing.mp4");
  r = RunKinoclip({"--scenes", missing});
  EXPECT_EQ(r.Code, 1);
  EXPECT_TRUE(r.Out.isEmpty());
  const QStringList errors = r.Err.filter(QStringLiteral("kinoclip:"));
  ASSERT_EQ(errors.size(), 1) << r.Err.join('\n').toStdString();
  EXPECT_TRUE(errors[0].contains(missing)) << errors[0].toStdString();

  r = RunKinoclip({"--scenes"});
  EXPECT_EQ(r.Code, 2);
}

TEST_F(RealShots, ContactSheetsOfSeveralVideosOneBad) {
  const QString dir = NewTestDir(QStringLiteral("sheets"));
  const QString bad = dir + QStringLiteral("/broken.mp4");
  WriteWholeFile(bad, QByteArray(4096, 'x'));
  const QString out = dir + QStringLiteral("/out");
  const TRun r = RunKinoclip({"--contact-sheet", out, Clip("shots.mp4"), bad, Clip("flash.mp4")});
  EXPECT_EQ(r.Code, 1);
  const QStringList lines = r.Err.filter(QStringLiteral("kinoclip: ["));
  ASSERT_EQ(lines.size(), 3) << r.Err.join('\n').toStdString();
  EXPECT_TRUE(lines[1].contains(QStringLiteral("broken.mp4: failed"))) << lines[1].toStdString();
  // The good ones are made after the bad one too, named after their videos.
  const QImage shots(out + QStringLiteral("/shots.jpg")), flash(out + QStringLiteral("/flash.jpg"));
  const TSheetLayout layout = ComputeSheetLayout(4, 4, 600, 5, 640, 360);
  EXPECT_EQ(shots.size(), QSize(layout.SheetWidth, layout.SheetHeight));
  EXPECT_EQ(flash.size(), shots.size());
  EXPECT_FALSE(QFile::exists(out + QStringLiteral("/broken.jpg")));
}

TEST_F(RealShots, ContactSheetByShotsFitsEveryShot) {
  const QString dir = NewTestDir(QStringLiteral("byshots"));
  const QString sheet = dir + QStringLiteral("/shots.png");
  const TRun r = RunKinoclip({"--contact-sheet", sheet, Clip("shots.mp4"), "--by-shots", "--columns", "5", "--width",
                              "800", "--label"});
  ASSERT_EQ(r.Code, 0) << r.Err.join('\n').toStdString();
  const QImage img(sheet);
  const int shots = int(Clips().Cuts.size()) + 1;  // 10: two rows of five
  const TSheetLayout layout = ComputeSheetLayout((shots + 4) / 5, 5, 800, 5, 640, 360, true);
  EXPECT_EQ(img.size(), QSize(layout.SheetWidth, layout.SheetHeight));
  // Each cell holds its shot's first frame: shot 3 (box) and shot 8 (the mandelbrot
  // pattern) look nothing alike; every cell has a picture (not the white of an empty one).
  for (int i = 0; i < shots; ++i) {
    const QPoint c = layout.Cell(i).center();
    EXPECT_NE(img.pixelColor(c), QColor(Qt::white)) << "cell " << i;
  }
  EXPECT_TRUE(r.Err.join('\n').contains(QStringLiteral("10 frames")));
}

}  // namespace
