// The frame index: the frames it lists, read from the packets alone, are the frames
// ffmpeg's full decode shows, in the same order and at the same times, on cut files with
// edit lists, duplicate time stamps and every kind of test video; building it can be
// cancelled.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/FrameIndex.h"
#include "support/testenv.h"

namespace {

QString IndexVideoFolder() {
  const QString dir = TestVideoFolder() + "frame-index/";
  QDir().mkpath(dir);
  return dir;
}

void Ffmpeg(const QStringList& args) {
  QByteArray err;
  const int rc = RunTool("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, nullptr, &err);
  ASSERT_EQ(rc, 0) << args.join(' ').toStdString() << "\n" << err.toStdString();
}

// The frames of ffmpeg's own full decode of the first video stream, in the order it shows
// them: each frame's time in stream units (ffprobe), and the stream's number.
struct TDecoded {
  std::vector<int64_t> Times;
  int Stream = -1;
};
TDecoded DecodeWithFfprobe(const QString& file) {
  TDecoded d;
  QByteArray out;
  RunTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=index", "-of", "csv=p=0",
                      file},
          &out);
  d.Stream = out.trimmed().split('\n').value(0).split(',').value(0).toInt();
  RunTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries", "frame=best_effort_timestamp",
                      "-of", "csv=p=0", file},
          &out);
  for (const QByteArray& line : out.split('\n'))
    if (!line.trimmed().isEmpty()) d.Times.push_back(line.trimmed().split(',').value(0).toLongLong());
  return d;
}

// Times from the first frame's. Two frames never share a time: a frame stamped like the
// one before starts a tick after it.
std::vector<int64_t> FromFirst(std::vector<int64_t> t) {
  for (size_t i = 1; i < t.size(); ++i)
    if (t[i] <= t[i - 1]) t[i] = t[i - 1] + 1;
  for (size_t i = t.size(); i-- > 0;) t[i] -= t[0];
  return t;
}

bool Increasing(const std::vector<int64_t>& t) { return std::is_sorted(t.begin(), t.end()); }

class FrameIndexTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    QString err;
    ASSERT_TRUE(LoadMediaLibrariesForTests(&err)) << err.toStdString();
    const QString d = IndexVideoFolder();
    if (QFileInfo::exists(d + "done-2")) return;
    // 30 fps H.264 with B-frames and a key frame every 60 frames, with sound, 8 s: the 240
    // frames of a test video, which carry their own numbers.
    Ffmpeg({"-i", TestVideoFolder() + "h264_120.mp4", "-f", "lavfi", "-i", "sine=d=8", "-vf", "setpts=N/30/TB",
            "-r", "30", "-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "60", "-keyint_min", "60",
            "-sc_threshold", "0", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", d + "src.mp4"});
    // Cut by stream copy from frames that are not key frames: the edit list starts inside a
    // group of pictures, whose first frames are decoded but not shown.
    Ffmpeg({"-ss", "2.5", "-i", d + "src.mp4", "-c", "copy", d + "cut.mp4"});
    Ffmpeg({"-ss", "3.3", "-i", d + "src.mp4", "-c", "copy", "-t", "2", d + "cut.mov"});
    // Cut at a key frame, and without B-frames.
    Ffmpeg({"-ss", "2", "-i", d + "src.mp4", "-c", "copy", d + "cut_key.mp4"});
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x120:r=30:d=4", "-c:v", "libx264", "-preset", "veryfast", "-bf", "0",
            "-g", "30", "-pix_fmt", "yuv420p", d + "src_nob.mp4"});
    Ffmpeg({"-ss", "1.5", "-i", d + "src_nob.mp4", "-c", "copy", d + "cut_nob.mov"});
    // The video delayed by an empty edit.
    Ffmpeg({"-itsoffset", "0.7", "-i", d + "src_nob.mp4", "-c", "copy", d + "delayed.mp4"});
    // MJPEG in Matroska with frames 30 and 60 stamped like the frames before them.
    Ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x120:r=30:d=3", "-c:v", "mjpeg", d + "dup_src.mkv"});
    Ffmpeg({"-i", d + "dup_src.mkv", "-c", "copy", "-bsf:v", "setts=ts=if(eq(N\\,30)+eq(N\\,60)\\,PREV_OUTPTS\\,PTS)",
            d + "dup.mkv"});
    // Other containers of the open dialog's list: MPEG program stream, ASF, FLV, 3GP.
    const QString pattern = TestVideoFolder() + "mpeg2_29.97.ts";
    Ffmpeg({"-i", pattern, "-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "4", "-f", "vob", d + "mpeg2.vob"});
    Ffmpeg({"-i", pattern, "-c:v", "wmv2", "-q:v", "4", d + "wmv2.wmv"});
    Ffmpeg({"-i", pattern, "-c:v", "flv1", "-q:v", "4", d + "flv1.flv"});
    Ffmpeg({"-i", pattern, "-c:v", "h263", "-s", "176x144", "-r", "15", d + "h263.3gp"});
    QFile done(d + "done-2");
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
  }

  // The index of file lists the frames of ffmpeg's decode of it, with the same times
  // from the first frame on. Where the decoder's times are not in display order (the
  // container gives decode times in their place, or none), the player times the pictures
  // by the packets' times in order, as the index does: there only the frames are counted.
  static void ExpectIndexMatchesDecode(const QString& file) {
    SCOPED_TRACE(file.toStdString());
    const TDecoded decoded = DecodeWithFfprobe(file);
    ASSERT_GT(decoded.Times.size(), 10u);
    TFrameIndex index;
    QString why;
    ASSERT_TRUE(index.Build(file, decoded.Stream, nullptr, &why)) << why.toStdString();
    if (Increasing(decoded.Times))
      EXPECT_EQ(FromFirst(index.Times), FromFirst(decoded.Times));
    else
      EXPECT_EQ(index.Count(), int64_t(decoded.Times.size()));
  }
};

TEST_F(FrameIndexTest, CutDelayedAndOtherContainersListTheFramesTheDecoderShows) {
  const QString d = IndexVideoFolder();
  for (const char* name : {"src.mp4", "cut.mp4", "cut.mov", "cut_key.mp4", "cut_nob.mov", "delayed.mp4", "mpeg2.vob",
                           "wmv2.wmv", "flv1.flv", "h263.3gp"})
    ExpectIndexMatchesDecode(d + name);

  // The cut from a non-key frame really starts inside a group of pictures: frames of its
  // first group are left out (the source's frames from 2.5 s on, give or take a frame).
  TFrameIndex cut;
  ASSERT_TRUE(cut.Build(d + "cut.mp4", DecodeWithFfprobe(d + "cut.mp4").Stream));
  EXPECT_NEAR(double(cut.Count()), 5.5 * 30, 2.0);
}

TEST_F(FrameIndexTest, FramesSharingATimeKeepTheirDecodeOrderATickApart) {
  const QString file = IndexVideoFolder() + "dup.mkv";
  const TDecoded decoded = DecodeWithFfprobe(file);
  ASSERT_EQ(decoded.Times.size(), 90u);
  ASSERT_EQ(decoded.Times[29], decoded.Times[30]);  // the file is what it should be
  ASSERT_EQ(decoded.Times[59], decoded.Times[60]);
  ExpectIndexMatchesDecode(file);
  TFrameIndex index;
  ASSERT_TRUE(index.Build(file, decoded.Stream));
  EXPECT_EQ(index.NumberOf(decoded.Times[29]), 29);
  EXPECT_EQ(index.NumberOf(decoded.Times[29] + 1), 30);
  EXPECT_EQ(index.TimeOf(30), decoded.Times[29] + 1);
}

TEST_F(FrameIndexTest, EveryKindOfTestVideoListsTheFramesTheDecoderShows) {
  QStringList names = PlayableTestVideos();
  names << "h264_vfr_dropped.mkv" << "h264_vfr_dropped.mp4" << "hevc_23.976.mkv" << "h264_29.97.mkv"
        << "xvid_packed_bframes.avi" << "hevc_open_gop.mp4" << "h264_dts_only.mp4";
  for (const QString& name : names) ExpectIndexMatchesDecode(TestVideoFolder() + name);
}

TEST_F(FrameIndexTest, RealClipsListTheFramesTheDecoderShows) {
  QString why;
  const QString folder = RealClipsFolder(&why);
  if (folder.isEmpty()) GTEST_SKIP() << why.toStdString();
  for (const QFileInfo& fi : QDir(folder).entryInfoList({"*.avi", "*.mp4"}, QDir::Files))
    ExpectIndexMatchesDecode(fi.absoluteFilePath());
}

// The player numbers every picture it shows once the index is ready, and never before;
// a frame's time from the index is where an exact seek shows that frame.
TEST_F(FrameIndexTest, PlayerNumbersThePicturesItShows) {
  const QString file = IndexVideoFolder() + "cut.mp4";
  TFFPlayer p;
  int ready = 0, positions = 0;
  qint64 readyCount = -1;
  QObject::connect(&p, &TFFPlayer::OnIndexReady, [&](QObject*, qint64 n) {
    ++ready;
    readyCount = n;
  });
  QObject::connect(&p, &TFFPlayer::OnPosition, [&](QObject*, qint64) { ++positions; });
  ASSERT_TRUE(p.Open(file, nullptr, true));
  EXPECT_EQ(p.CurrentFrameNumber(), -1);  // not known, not guessed
  EXPECT_EQ(p.FrameCount(), -1);
  EXPECT_EQ(p.FrameTime(0), -1);
  ASSERT_TRUE(WaitFor([&] { return ready == 1; }));
  const int first = ReadFrameIndex(p.CurrentFrame());  // the number the source gave it
  ASSERT_GE(first, 70);
  EXPECT_EQ(p.CurrentFrameNumber(), 0);
  EXPECT_EQ(p.FrameCount(), readyCount);
  EXPECT_EQ(p.FrameCount(), int64_t(DecodeWithFfprobe(file).Times.size()));
  for (int i = 1; i <= 12; ++i) {
    const int before = positions;
    p.StepToNextFrame();
    ASSERT_TRUE(WaitFor([&] { return positions > before; }));
    EXPECT_EQ(p.CurrentFrameNumber(), ReadFrameIndex(p.CurrentFrame()) - first) << i;
    EXPECT_EQ(p.CurrentFrameNumber(), i);
  }
  for (const int64_t n : {int64_t(61), int64_t(100), p.FrameCount() - 1}) {
    p.Seek(p.FrameTime(n), sfExact, true);
    EXPECT_EQ(p.CurrentFrameNumber(), n);
    EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()) - first, n);
    EXPECT_EQ(p.CurrentPTS(), p.FrameTime(n));
  }
  EXPECT_EQ(p.FrameTime(p.FrameCount()), -1);
  // Stopped: nothing is known; another file: unknown until its own index is ready.
  p.Stop(true);
  EXPECT_EQ(p.CurrentFrameNumber(), -1);
  EXPECT_EQ(p.FrameCount(), -1);
  ASSERT_TRUE(p.Open(IndexVideoFolder() + "dup.mkv", nullptr, true));
  EXPECT_EQ(p.FrameCount(), -1);
  ASSERT_TRUE(WaitFor([&] { return ready == 2; }));
  EXPECT_EQ(p.FrameCount(), 90);
  EXPECT_EQ(p.CurrentFrameNumber(), 0);
  // Closing while the index is being built ends its thread (the player's destructor joins it).
  ASSERT_TRUE(p.Open(IndexVideoFolder() + "src.mp4", nullptr, true));
  p.Stop(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(ready, 2);
}

TEST(FrameIndexLookup, NumbersAndTimes) {
  TFrameIndex index;
  const int64_t none = AV_NOPTS_VALUE;
  // Decode order I0 P3 B1 B2 (pre-roll, discarded) then I4 P7 B5 B6, and a packet without
  // times after a last one with a duration.
  index.SetPackets({{0, -2, 1, true}, {3, -1, 1, true}, {1, 0, 1, true}, {2, 1, 1, true},
                    {4, 2, 1, false}, {7, 3, 1, false}, {5, 4, 1, false}, {6, 5, 1, false},
                    {8, 6, 2, false}, {none, none, 0, false}});
  EXPECT_EQ(index.Times, (std::vector<int64_t>{4, 5, 6, 7, 8, 10}));
  EXPECT_EQ(index.NumberAt(3), -1);
  EXPECT_EQ(index.NumberAt(4), 0);
  EXPECT_EQ(index.NumberAt(9), 4);
  EXPECT_EQ(index.NumberAt(1000), 5);
  EXPECT_EQ(index.NumberOf(9), -1);
  EXPECT_EQ(index.NumberOf(10), 5);
  EXPECT_EQ(index.TimeOf(0), 4);
  EXPECT_EQ(index.TimeOf(6), -1);
  EXPECT_EQ(index.TimeOf(-1), -1);
}

TEST_F(FrameIndexTest, BadInputAndCancelling) {
  TFrameIndex index;
  QString why;
  EXPECT_FALSE(index.Build(IndexVideoFolder() + "missing.mp4", 0, nullptr, &why));
  EXPECT_FALSE(why.isEmpty());
  EXPECT_FALSE(index.Build(IndexVideoFolder() + "src.mp4", 1, nullptr, &why));  // the sound
  EXPECT_FALSE(index.Build(IndexVideoFolder() + "src.mp4", 7, nullptr, &why));  // no such stream
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(index.Build(IndexVideoFolder() + "src.mp4", 0, &cancel, &why));
  EXPECT_EQ(why, "cancelled");

  // The indexer hands its result over once, from its own thread; stopping it waits.
  std::mutex m;
  std::condition_variable cv;
  int calls = 0;
  std::shared_ptr<const TFrameIndex> got;
  TFrameIndexer indexer;
  indexer.Start(IndexVideoFolder() + "src.mp4", 0, [&](std::shared_ptr<const TFrameIndex> i) {
    std::lock_guard<std::mutex> lk(m);
    got = std::move(i);
    ++calls;
    cv.notify_all();
  });
  {
    std::unique_lock<std::mutex> lk(m);
    cv.wait(lk, [&] { return calls > 0; });
  }
  indexer.Stop();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Count(), 240);
  // Stopped at once: the result is null or whole, never part of one.
  calls = 0;
  indexer.Start(IndexVideoFolder() + "src.mp4", 0, [&](std::shared_ptr<const TFrameIndex> i) {
    got = std::move(i);
    ++calls;
  });
  indexer.Stop();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(!got || got->Count() == 240);
}

}  // namespace
