// The player with a sound device: SDL's "disk" driver stands in for one (it consumes the
// sound at the real rate), so the sound path and the audio clock are exercised headless.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/media_libraries.h"
#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "support/testenv.h"

namespace {

TEST(PlayerAudio, PlaysWithTheAudioClockAndFollowsSeeksAndPauses) {
  const QString dir = NewTestDir(QStringLiteral("audio"));
  qputenv("SDL_AUDIODRIVER", "disk");
  qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(dir + "/sound.raw"));
  QString err;
  ExtractDllLibTo(dir + "/");
  ASSERT_TRUE(LoadAVLib(dir + "/", &err)) << err.toStdString();

  TFFPlayer p;
  std::vector<int64_t> positions;
  std::vector<TPlayState> states;
  QObject::connect(&p, &TFFPlayer::OnPosition, [&](QObject*, qint64 pts) { positions.push_back(pts); });
  QObject::connect(&p, &TFFPlayer::OnState, [&](QObject*, TPlayState s) { states.push_back(s); });
  const QString file = TestVideoFolder() + "h264_25_bframes_aac.mp4";
  ASSERT_TRUE(p.Open(file));
  EXPECT_TRUE(p.HasAudio());
  // Half-way: pause, step, resume; then to the end.
  ASSERT_TRUE(WaitFor([&] { return !positions.empty() && positions.back() >= 1000000; }));
  p.Pause();
  p.StepToNextFrame();
  ASSERT_TRUE(WaitFor([&] { return states.size() >= 3; }));
  p.Seek(2000000, sfExact, true);
  EXPECT_EQ(ReadFrameIndex(p.CurrentFrame()), 50);
  p.TogglePause();
  ASSERT_TRUE(WaitFor([&] { return std::count(states.begin(), states.end(), psEnd) == 1; }));
  EXPECT_EQ(states, (std::vector<TPlayState>{psPlay, psPause, psStep, psResume, psEnd}));
  // The positions after the seek run forward to the last frame.
  ASSERT_GT(positions.size(), 20u);
  EXPECT_GE(positions.back(), 3900000);
  for (size_t i = positions.size() - 10; i < positions.size(); ++i) EXPECT_GT(positions[i], positions[i - 1]);
  p.Stop(true);
  // The sound went to the device.
  EXPECT_GT(QFileInfo(dir + "/sound.raw").size(), 44100);
}

}  // namespace
