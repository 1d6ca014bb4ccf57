// Frame accuracy over whole files: every frame reached by exact seeks (first, middle and last
// microsecond of its interval), by stepping forward and by stepping back from the end, each
// compared with ffmpeg's decode of the file (times and drawn indices exactly, pixels within a
// tolerance; FrameSweep.h).
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>

#include "ColourVideos.h"
#include "FrameSweep.h"
#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "support/testenv.h"

namespace {

class SweepTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString err;
    ASSERT_TRUE(LoadMediaLibrariesForTests(&err)) << err.toStdString();
  }
  static TSweepFigures Sweep(const QString& file, TSweepOptions options = {}, const TReferenceOptions& refOptions = {}) {
    const TReference ref = FfmpegReference(file, refOptions);
    EXPECT_TRUE(ref.Error.isEmpty()) << ref.Error.toStdString();
    if (!ref.Error.isEmpty()) return {};
    // A file that hangs the player fails here instead of holding the whole test; wide, as
    // the HDR files take minutes on a loaded machine.
    options.TimeLimitMs = 600 * 1000;
    TSweepFigures fig = SweepFile(file, ref, options);
    std::string wrong;
    for (const QString& w : fig.Wrong) wrong += "\n  " + w.toStdString();
    EXPECT_TRUE(fig.AllRight()) << QFileInfo(file).fileName().toStdString() << ": " << fig.Summary().toStdString()
                                << wrong;
    return fig;
  }
};

struct TSweepCase {
  const char* File;
  // The container gives decode times as display times: the frames' times are their drawn
  // indices at this rate, which the file was made at.
  int IndexRate = 0;
  // AVI with packed B-frames: the times are the chunks' slots (TReferenceOptions).
  bool PacketTimes = false;
};

class SweepFileTest : public SweepTest, public ::testing::WithParamInterface<TSweepCase> {};

TEST_P(SweepFileTest, EveryFrameBySeekAndStepBothWays) {
  const QString file = TestVideoFolder() + GetParam().File;
  TReferenceOptions refOptions;
  refOptions.Indexed = true;
  refOptions.IndexRate = GetParam().IndexRate;
  refOptions.PacketTimes = GetParam().PacketTimes;
  if (refOptions.IndexRate > 0) {
    // Such a file really has no display times ffmpeg could report (they run backwards).
    const TReference fromFfmpeg = FfmpegReference(file);
    ASSERT_TRUE(fromFfmpeg.Error.isEmpty()) << fromFfmpeg.Error.toStdString();
    EXPECT_TRUE(fromFfmpeg.DerivedTimes);
  }
  if (refOptions.PacketTimes) {
    // ffmpeg's own times for the chunks (ffprobe's frame times): its decoder holds the first
    // picture back by one chunk, so they are one slot late at the start, and the picture
    // flushed out at the end has none; in between both readings give every frame one time.
    const TReference byChunk = FfmpegReference(file, refOptions);
    ASSERT_TRUE(byChunk.Error.isEmpty()) << byChunk.Error.toStdString();
    const std::vector<int64_t> own = ProbeFrameTimes(file);
    ASSERT_EQ(own.size(), byChunk.Frames.size());
    for (size_t i = 2; i + 1 < own.size(); ++i) EXPECT_EQ(byChunk.Frames[i].Pts, own[i]) << i;
  }
  const TSweepFigures fig = Sweep(file, {}, refOptions);
  EXPECT_GT(fig.Frames, 40);
  EXPECT_TRUE(fig.OtherPixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SweepFileTest,
    ::testing::Values(TSweepCase{"h264_vfr_dropped.mkv", 0}, TSweepCase{"h264_vfr.mp4", 0},
                      TSweepCase{"h264_vfr_dropped.mp4", 0}, TSweepCase{"hevc_23.976.mkv", 0},
                      TSweepCase{"h264_29.97.mkv", 0}, TSweepCase{"xvid_packed_bframes.avi", 0, true},
                      TSweepCase{"mpeg4_60.avi", 0}, TSweepCase{"hevc_open_gop.mp4", 0},
                      TSweepCase{"h264_dts_only.mp4", 25, false}, TSweepCase{"mpeg2_29.97.ts", 0},
                      // Cut with stream copy (edit lists with pre-roll), one with an empty edit,
                      // one with two pairs of frames sharing a time.
                      TSweepCase{"cut_bframes_key.mp4", 0}, TSweepCase{"cut_bframes_nonkey.mp4", 0},
                      TSweepCase{"cut_bframes_key.mov", 0}, TSweepCase{"cut_bframes_nonkey.mov", 0},
                      TSweepCase{"cut_ipp_key.mp4", 0}, TSweepCase{"cut_ipp_nonkey.mp4", 0},
                      TSweepCase{"cut_ipp_key.mov", 0}, TSweepCase{"cut_ipp_nonkey.mov", 0},
                      TSweepCase{"edit_delayed.mp4", 0}, TSweepCase{"mjpeg_shared_times.mkv", 0}),
    [](const ::testing::TestParamInfo<TSweepCase>& info) {
      std::string s = info.param.File;
      for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      return s;
    });

// HDR video (10-bit HEVC, BT.2020, HLG and PQ) is as exact as any other: tone mapping
// changes the pictures, not which frame is shown.
TEST_F(SweepTest, HdrVideoIsFrameExact) {
  QString error;
  ASSERT_TRUE(MakeColourVideos(ColourVideoFolder(), &error)) << error.toStdString();
  for (const TColourVideo& v : ColourVideos()) {
    if (!v.Hdr) continue;
    SCOPED_TRACE(v.Name.toStdString());
    // Pixels against ffmpeg's tone mapping, within what the colour test allows for it.
    TReferenceOptions refOptions;
    refOptions.Chain = v.Reference;
    refOptions.Tolerance = 4.0;
    TSweepOptions options;
    options.SeekEvery = 2;  // tone mapping is slow; every frame is still stepped to both ways
    const TSweepFigures fig = Sweep(ColourVideoFolder() + v.Name, options, refOptions);
    EXPECT_GE(fig.Frames, 25);  // one or two seconds at 25 frames a second
    EXPECT_TRUE(fig.OtherPixels.empty());
  }
}

// A few bytes flipped in the middle of the file: every frame is still reached by its own
// time; where the damaged pictures decode differently after a seek than in a full decode
// from the start, the sweep names them.
TEST_F(SweepTest, LightlyDamagedFileAnswersEveryStep) {
  TSweepOptions options;
  options.AllowOtherPixels = true;
  options.CheckNumbers = false;  // a frame the decoder drops still has its packet
  const TSweepFigures fig = Sweep(TestVideoFolder() + "h264_damaged.mp4", options);
  EXPECT_GT(fig.Frames, 40);
  // What is shown instead of the exact picture: the frame at its own time, concealed from
  // other reference pictures than in a decode from the start (a handful of frames after each
  // damaged spot). A frame the decoder drops altogether is missing from the full decode
  // too; a seek into its time shows the frame before it.
  std::string other;
  for (int i : fig.OtherPixels) other += " " + std::to_string(i);
  RecordProperty("frames_with_other_pixels", other);
  std::printf("frames shown at their own time with other pixels than the full decode:%s\n", other.c_str());
  EXPECT_LE(fig.OtherPixels.size(), 16u);
}

// A real clip with a few bytes flipped in two of its key frames (fixed offsets): every step
// backward lands on the frame before (decoded from another starting point where the damage
// reaches), every seek and step on its frame's time, each answered once.
TEST_F(SweepTest, DamagedRealClipAnswersEveryStepBack) {
  QString why;
  const QString folder = RealClipsFolder(&why);
  if (folder.isEmpty()) GTEST_SKIP() << why.toStdString();
  QByteArray bytes = ReadWholeFile(folder + "/cup.mp4");
  ASSERT_EQ(bytes.size(), 1575951) << "not the clip these offsets were chosen for";
  // Inside the key frames at 2.2 s and 3.6 s (packets at 539115 and 956889).
  for (const qint64 at : {539215, 539231, 539247, 956989, 957005, 957021}) bytes[at] = char(bytes[at] ^ 0x5a);
  const QString file = NewTestDir("damaged") + "/cup_damaged.mp4";
  WriteWholeFile(file, bytes);
  TSweepOptions options;
  options.AllowOtherPixels = true;
  options.SeekEvery = 3;
  const TSweepFigures fig = Sweep(file, options);
  EXPECT_EQ(fig.Frames, 217);
  EXPECT_EQ(fig.BackTotal, 216);
  // The damage reaches to the next key frame after each damaged one.
  EXPECT_LE(fig.OtherPixels.size(), 60u);
  std::printf("%s\n", qPrintable(fig.Summary()));
}

// The sweep ends where it must: at its time limit (the file counts as failed) or when it is
// asked to stop, keeping the answers it has.
TEST_F(SweepTest, EndsAtItsTimeLimitOrWhenStopped) {
  const QString file = TestVideoFolder() + "cut_source_bframes.mp4";
  const TReference ref = FfmpegReference(file);
  ASSERT_TRUE(ref.Error.isEmpty()) << ref.Error.toStdString();
  std::atomic<bool> stop{true};
  TSweepOptions limited, stopped;
  limited.TimeLimitMs = 1;
  stopped.Stop = &stop;
  for (const TSweepOptions& options : {limited, stopped}) {
    const TSweepFigures fig = SweepFile(file, ref, options);
    EXPECT_EQ(fig.TimedOut, options.TimeLimitMs > 0);
    EXPECT_EQ(fig.Stopped, options.Stop != nullptr);
    EXPECT_FALSE(fig.AllRight());
    EXPECT_LT(fig.SeeksTotal, 3 * fig.Frames);
    EXPECT_EQ(fig.SeeksRight, fig.SeeksTotal);  // an answer cut short is not counted as wrong
  }
}

// The command ends on SIGTERM, also once the sound library has been started (a file with
// sound played first), with the exit code of the signal.
TEST_F(SweepTest, CommandEndsOnSigterm) {
  QProcess sweep;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("SDL_AUDIODRIVER", "dummy");
  sweep.setProcessEnvironment(env);
  sweep.start(KC_FRAME_SWEEP, {TestVideoFolder() + "h264_25_bframes_aac.mp4", TestVideoFolder() + "cut_source_bframes.mp4",
                               TestVideoFolder() + "cut_source_ipp.mp4"});
  ASSERT_TRUE(sweep.waitForStarted());
  // The first file's line: the second one is under way.
  QByteArray out;
  ASSERT_TRUE(WaitFor([&] {
    out += sweep.readAllStandardOutput();
    return out.contains('\n') || sweep.state() == QProcess::NotRunning;
  }));
  ASSERT_EQ(sweep.state(), QProcess::Running) << out.toStdString();
  ::kill(pid_t(sweep.processId()), SIGTERM);
  ASSERT_TRUE(sweep.waitForFinished(60000));
  EXPECT_EQ(sweep.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(sweep.exitCode(), 128 + SIGTERM);
  out += sweep.readAllStandardOutput();
  EXPECT_FALSE(out.contains("cut_source_ipp.mp4")) << out.toStdString();
}

// A short real clip from a camera-like source (Debian's opencv-doc package).
TEST_F(SweepTest, RealClip) {
  QString why;
  const QString folder = RealClipsFolder(&why);
  if (folder.isEmpty()) GTEST_SKIP() << why.toStdString();
  const TSweepFigures fig = Sweep(folder + "/tree.avi");
  EXPECT_EQ(fig.Frames, 68);
}

// The same camera footage with B-frames, as an ordinary H.264 encoder writes it: its first
// packet is a key frame with a presentation time of its own, which the player opens from
// that packet alone before decoding on from it.
TEST_F(SweepTest, RealClipWithBFrames) {
  QString why;
  const QString folder = RealClipsFolder(&why);
  if (folder.isEmpty()) GTEST_SKIP() << why.toStdString();
  const QString file = NewTestDir() + "/cup_bframes.mp4";
  QProcess ffmpeg;
  ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-i", folder + "/cup.mp4", "-an", "-c:v", "libx264", "-bf", "3", "-g",
                          "50", "-t", "4", file});
  ASSERT_TRUE(ffmpeg.waitForFinished(120000));
  ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
  const TSweepFigures fig = Sweep(file);
  EXPECT_GT(fig.Frames, 100);
}

}  // namespace
