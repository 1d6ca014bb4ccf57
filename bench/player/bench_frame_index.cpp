// Frame index benchmark: how long indexing a two-hour video takes (the packets read, no
// decoding), side by side with `ffprobe -show_packets` reading the same packets of the
// same file in the same run (see README.md).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include "bench_common.h"
#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/FrameIndex.h"

namespace {

bool Run(const QString& program, const QStringList& args, QString* error, bool quiet = false) {
  QProcess p;
  if (quiet) p.setStandardOutputFile(QProcess::nullDevice());
  p.start(program, args);
  if (!p.waitForStarted(30000) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
      p.exitCode() != 0) {
    *error = program + " " + args.join(' ') + " failed: " + QString::fromLocal8Bit(p.readAllStandardError());
    return false;
  }
  return true;
}

// A 640 x 360, 30 fps H.264 video with B-frames, a key frame every 250 frames and AAC sound,
// of `minutes` minutes: one minute encoded, then repeated by stream copy (which takes
// seconds), so that the file is made quickly.
bool MakeLongVideo(const QString& file, int minutes, QString* error) {
  if (QFileInfo(file).size() > 0) return true;
  const QString minute = file + ".minute.mp4", tmp = file + ".part.mp4";
  const QStringList ff = {"-hide_banner", "-loglevel", "error", "-y", "-nostdin"};
  if (!Run("ffmpeg", ff + QStringList{"-f", "lavfi", "-i", "testsrc=s=640x360:r=30:d=60", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=44100:d=60", "-c:v", "libx264", "-preset",
                                      "veryfast", "-b:v", "300k", "-g", "250", "-bf", "3", "-pix_fmt", "yuv420p",
                                      "-c:a", "aac", "-b:a", "64k", minute},
           error))
    return false;
  if (!Run("ffmpeg", ff + QStringList{"-stream_loop", QString::number(minutes - 1), "-i", minute, "-c", "copy", tmp},
           error))
    return false;
  QFile::remove(minute);
  return QFile::rename(tmp, file);
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString folder = QStringLiteral(KC_BINARY_DIR "/benchvideos/");
  QDir().mkpath(folder);
  const QString file = folder + "h264_360p_2h.mp4";
  QString error;
  std::printf("Making %s if needed...\n", qPrintable(file));
  std::fflush(stdout);
  QElapsedTimer made;
  made.start();
  if (!MakeLongVideo(file, 120, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("(%.1f s)\n", Seconds(made));
  if (!LoadBenchMediaLibraries(QStringLiteral("kc_bench_player_libs"), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  std::printf("File: 640x360 H.264, 30 fps, 2 h, B-frames, AAC sound, %.0f MB\n\n",
              double(QFileInfo(file).size()) / 1e6);

  // ffprobe reads the video's packets and prints them (thrown away); the index reads the
  // same packets and keeps their times. The first round also warms the file cache for both.
  const QStringList probe = {"-v", "error", "-select_streams", "v:0", "-show_packets", "-of", "compact", file};
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  double ours = 1e9, theirs = 1e9;
  int64_t frames = 0;
  for (int r = 0; r < rounds; ++r) {
    QElapsedTimer t;
    t.start();
    if (!Run("ffprobe", probe, &error, true)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    theirs = std::min(theirs, Seconds(t));
    TFrameIndex index;
    t.restart();
    if (!index.Build(file, 0, nullptr, &error)) {
      std::fprintf(stderr, "index: %s\n", qPrintable(error));
      return 1;
    }
    ours = std::min(ours, Seconds(t));
    frames = index.Count();
  }
  std::printf("Index (best of %d): %.2f s for %lld frames; ffprobe -show_packets (video): %.2f s; ratio %.2f\n",
              rounds, ours, static_cast<long long>(frames), theirs, ours / theirs);

  // What the user waits for: from Open (paused) to the player's OnIndexReady.
  TFFPlayer player;
  QEventLoop loop;
  qint64 count = -1;
  QObject::connect(&player, &TFFPlayer::OnIndexReady, &loop, [&](QObject*, qint64 n) {
    count = n;
    loop.quit();
  });
  QElapsedTimer t;
  t.start();
  if (!player.Open(file, nullptr, true)) {
    std::fprintf(stderr, "the player cannot open the file\n");
    return 1;
  }
  const double opened = Seconds(t);
  QTimer::singleShot(600000, &loop, &QEventLoop::quit);
  loop.exec();
  std::printf("Player: Open %.2f s, frame numbers known %.2f s after Open began (%lld frames)\n", opened, Seconds(t),
              static_cast<long long>(count));
  return count == frames ? 0 : 1;
}
