// The player's sound path without a player or a sound device: TAudioOutput fed with the
// packets of a clip's sound and pulled through TNullAudioDevice as a device would pull it.
#include <QString>
#include <gtest/gtest.h>

#include <cstring>

#include "TestVideos.h"
#include "player/AudioOutput.h"
#include "support/testenv.h"

namespace {

using ffplayer::kUs;

// The loudest sample of a block of interleaved signed 16-bit sound.
int Peak(const QByteArray& b) {
  int peak = 0;
  for (int i = 0; i + 1 < b.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, b.constData() + i, 2);
    peak = std::max(peak, std::abs(int(s)));
  }
  return peak;
}

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString err;
    ASSERT_TRUE(LoadMediaLibrariesForTests(&err)) << err.toStdString();
    const QByteArray path = (TestVideoFolder() + "h264_25_bframes_aac.mp4").toLocal8Bit();
    ASSERT_GE(AV.avformat_open_input(&Fmt, path.constData(), nullptr, nullptr), 0);
    ASSERT_GE(AV.avformat_find_stream_info(Fmt, nullptr), 0);
    Index = AV.av_find_best_stream(Fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(Index, 0);
  }
  void TearDown() override {
    Out.Close();
    if (Fmt) AV.avformat_close_input(&Fmt);
  }
  // Opens the output on the clip's sound through a null device (kept in Dev).
  void OpenOutput() {
    auto dev = std::make_unique<TNullAudioDevice>();
    Dev = dev.get();
    ASSERT_TRUE(Out.Open(Fmt->streams[Index], std::move(dev)));
    Out.SetOrigin(0);
  }
  // Queues the sound packets of the whole clip with the serial given.
  int PushAll(int serial) {
    AV.av_seek_frame(Fmt, Index, 0, AVSEEK_FLAG_BACKWARD);
    AVPacket* pkt = AV.av_packet_alloc();
    int n = 0;
    while (AV.av_read_frame(Fmt, pkt) >= 0) {
      if (pkt->stream_index == Index) {
        Out.Push(AV.av_packet_clone(pkt), serial);
        ++n;
      }
      AV.av_packet_unref(pkt);
    }
    AV.av_packet_free(&pkt);
    return n;
  }
  // Pulls bytes as the device would and returns the clock read right after. The clock is
  // anchored at the wall time of the pull and runs on from there, so what it says is the
  // media time of the pull plus the wall time since; *since gets an upper bound of the
  // latter (the pull's own duration included), whatever the machine's load.
  int64_t PullAndReadClock(int bytes, int64_t* since, QByteArray* sound = nullptr) {
    const int64_t before = ffplayer::NowUs();
    const QByteArray pulled = Dev->Pull(bytes);
    if (sound) *sound = pulled;
    const int64_t now = ffplayer::NowUs();
    int64_t clock = INT64_MIN;
    EXPECT_TRUE(Out.ClockAt(now, &clock));
    *since = now - before;
    return clock;
  }
  int BytesPerSecond() const { return Out.Format().Freq * Out.Format().Channels * 2; }

  AVFormatContext* Fmt = nullptr;
  int Index = -1;
  TAudioOutput Out;
  TNullAudioDevice* Dev = nullptr;
};

TEST_F(AudioOutputTest, PlaysTheSoundAndKeepsTheClockOnlyWhileUnpaused) {
  OpenOutput();
  EXPECT_EQ(Out.Format().Freq, 44100);
  EXPECT_EQ(Out.Format().Channels, 1);
  ASSERT_GT(PushAll(0), 100);
  // Opened paused: the device gets silence and nothing is taken from the queue.
  EXPECT_TRUE(Dev->Paused());
  EXPECT_EQ(Peak(Dev->Pull(4096)), 0);
  int64_t clock = 0;
  EXPECT_FALSE(Out.ClockAt(ffplayer::NowUs(), &clock));

  Out.SetPaused(false);
  // Two half seconds of a 440 Hz sine (an eighth of full scale). After each pull the clock
  // is the time of the pull's first sample, less what the device holds, plus the wall time
  // since the pull: the media side exact but for rounding, the wall side measured, so no
  // bound depends on the machine's speed.
  const int64_t deviceUs = int64_t(Out.Format().Samples) * kUs / Out.Format().Freq;
  const int64_t roundingUs = 1000;
  int64_t since = 0;
  for (const int64_t start : {int64_t(0), int64_t(500000)}) {
    SCOPED_TRACE(start);
    QByteArray sound;
    clock = PullAndReadClock(BytesPerSecond() / 2, &since, &sound);
    EXPECT_GT(Peak(sound.mid(sound.size() / 2)), 1000);
    const int64_t media = start - deviceUs;
    EXPECT_GE(clock, media - roundingUs);
    EXPECT_LE(clock, media + roundingUs + since);
  }
  Out.ResetClock();
  EXPECT_FALSE(Out.ClockAt(ffplayer::NowUs(), &clock));

  // Everything played: silence, not an error.
  Dev->Pull(BytesPerSecond() * 8);
  EXPECT_EQ(Peak(Dev->Pull(4096)), 0);
}

TEST_F(AudioOutputTest, ASeekFlushesAndDropsTheSoundBeforeItsTarget) {
  OpenOutput();
  Out.SetPaused(false);
  PushAll(0);
  Dev->Pull(BytesPerSecond() / 4);
  // A seek to 2 s: the old packets go, the new serial starts from the file's start, and
  // what lies before the target is not played.
  Out.ClearQueue();
  Out.PushFlush(1);
  Out.SetMinPts(2 * kUs);
  PushAll(1);
  // The rest of the frame decoded before the seek still sounds; then the target's sound.
  Dev->Pull(4096);
  EXPECT_GT(Peak(Dev->Pull(4096)), 1000);
  // The clock near the target: within the sound frames around it (what was left of the
  // old frame, what the device holds), plus the wall time since the pull.
  int64_t since = 0;
  const int64_t clock = PullAndReadClock(4096, &since);
  EXPECT_GE(clock, 2 * kUs - 100000);
  EXPECT_LT(clock, 2 * kUs + 100000 + since);
}

TEST(AudioOutput, ANullDeviceNeverOpenedGivesSilence) {
  TNullAudioDevice dev;
  const QByteArray b = dev.Pull(100);
  EXPECT_EQ(b.size(), 100);
  EXPECT_EQ(Peak(b), 0);
  TAudioOutput out;
  EXPECT_FALSE(out.IsOpen());
  EXPECT_FALSE(out.Open(nullptr, std::make_unique<TNullAudioDevice>()));
}

}  // namespace
