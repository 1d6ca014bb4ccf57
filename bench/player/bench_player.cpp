// Player benchmark: capture by stepping, exact seeks and playback on 1080p long-GOP H.264,
// each side by side with the ffmpeg command line on the same file (see README.md).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_common.h"
#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/FrameConvert.h"

namespace {

// Seconds an ffmpeg run takes (output read and thrown away); *cpu: its CPU seconds (all
// threads), which a loaded machine disturbs less than the wall time.
double TimeFfmpeg(const QStringList& args, double* cpu = nullptr) {
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  QElapsedTimer t;
  t.start();
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin"} + args);
  p.waitForStarted();
  qint64 bytes = 0;
  while (p.state() != QProcess::NotRunning) {
    p.waitForReadyRead(100);
    bytes += p.readAllStandardOutput().size();
  }
  bytes += p.readAllStandardOutput().size();
  p.waitForFinished();
  const double s = t.nsecsElapsed() / 1e9;
  if (cpu) *cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  if (p.exitCode() != 0) std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
  return s;
}

// The middle value of a few measurements (the mean of the two middle ones for an even count).
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop until the player reports a position (or the state psEnd).
void WaitPosition(TFFPlayer& player) {
  QEventLoop loop;
  auto c1 = QObject::connect(&player, &TFFPlayer::OnPosition, &loop, [&] { loop.quit(); });
  auto c2 = QObject::connect(&player, &TFFPlayer::OnState, &loop, [&](QObject*, TPlayState s) {
    if (s == psEnd) loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  loop.exec();
  QObject::disconnect(c1);
  QObject::disconnect(c2);
}

// One capture as the strip makes it: an exact seek to 20 s, then 50 times step, wait for the
// position and keep the picture. Whole/WholeCpu: from the open on (set by the caller).
struct TCapture {
  double Whole = 0, WholeCpu = 0, Open = 0, Seek = 0, Seconds = 0, Cpu = 0;
  qint64 Bytes = 0;
  int First = -1, Last = -1;
};

TCapture CaptureFrom20(TFFPlayer& player, std::vector<QImage>& kept) {
  QElapsedTimer seekTimer;
  seekTimer.start();
  player.Seek(20000000, sfExact, true);
  TCapture c;
  c.Seek = seekTimer.nsecsElapsed() / 1e9;
  QElapsedTimer loopTimer;
  loopTimer.start();
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  kept.reserve(50);
  for (int i = 0; i < 50; ++i) {
    player.StepToNextFrame();
    WaitPosition(player);
    kept.push_back(player.CurrentFrame());
    c.Bytes += kept.back().sizeInBytes();
  }
  c.Seconds = loopTimer.nsecsElapsed() / 1e9;
  c.Cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  c.First = ReadFrameIndex(kept.front().copy(0, 0, 320, 240));
  c.Last = ReadFrameIndex(kept.back().copy(0, 0, 320, 240));
  return c;
}

// The first capture of this process (open, then CaptureFrom20), printed on one line for the
// process that started this one.
int FirstCaptureHere(const QString& file) {
  QElapsedTimer all;
  all.start();
  const double cpu0 = CpuSeconds(RUSAGE_SELF);
  TFFPlayer player;
  if (!player.Open(file, nullptr, true)) {
    std::fprintf(stderr, "cannot open the file\n");
    return 1;
  }
  const double open = all.nsecsElapsed() / 1e9;
  std::vector<QImage> kept;
  TCapture c = CaptureFrom20(player, kept);
  c.Whole = all.nsecsElapsed() / 1e9;
  c.WholeCpu = CpuSeconds(RUSAGE_SELF) - cpu0;
  std::printf("first-capture %.6f %.6f %.6f %.6f %.6f %.6f %d %d %lld\n", c.Whole, c.WholeCpu, open, c.Seek, c.Seconds,
              c.Cpu, c.First, c.Last, static_cast<long long>(c.Bytes));
  std::fflush(stdout);
  kept.clear();
  player.Stop(true);
  return 0;
}

// Runs FirstCaptureHere in a fresh process of this program; false when it failed.
bool FirstCaptureInChild(const QString& program, TCapture* c) {
  QProcess p;
  p.start(program, {QStringLiteral("--first-capture")});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    std::fprintf(stderr, "the capture process failed: %s\n", p.readAllStandardError().constData());
    return false;
  }
  for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
    const QList<QByteArray> w = line.split(' ');
    if (w.size() != 10 || w[0] != "first-capture") continue;
    c->Whole = w[1].toDouble();
    c->WholeCpu = w[2].toDouble();
    c->Open = w[3].toDouble();
    c->Seek = w[4].toDouble();
    c->Seconds = w[5].toDouble();
    c->Cpu = w[6].toDouble();
    c->First = w[7].toInt();
    c->Last = w[8].toInt();
    c->Bytes = w[9].toLongLong();
    return true;
  }
  std::fprintf(stderr, "the capture process printed no figures\n");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString folder = QStringLiteral(KC_BINARY_DIR "/benchvideos/");
  QDir().mkpath(folder);
  const QString file = folder + "h264_1080p_gop250.mp4";
  QString error;
  std::printf("Making %s if needed...\n", qPrintable(file));
  std::fflush(stdout);
  if (!MakeBenchVideo(file, 40, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  if (!LoadBenchMediaLibraries(QStringLiteral("kc_bench_player_libs"), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  const QString parts = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("abcd");
  if (parts == QLatin1String("--first-capture")) return FirstCaptureHere(file);
  std::printf("File: 1920x1080 H.264, 30 fps, 40 s, key frame every 250 frames, B-frames\n\n");

  // ---- (a) capture: open, seek to 20 s, 50 x (step, wait, CurrentFrame, kept) --------------
  if (parts.contains('a')) {
    // How often each side's run is repeated for its middle figure (ours and ffmpeg's in turn).
    const int rounds = qEnvironmentVariableIsSet("KC_BENCH_ROUNDS") ? std::max(1, qEnvironmentVariableIntValue("KC_BENCH_ROUNDS")) : 7;
    // Warm the file cache for both sides alike.
    TimeFfmpeg({"-i", file, "-t", "1", "-f", "null", "-"});
    const double load0 = LoadAverage();
    const QString ss = QStringLiteral("20");
    // The first capture of a fresh process, each in a process of its own, taking turns with
    // ffmpeg to RGB (50 frames and 1 frame), which starts first every other round.
    std::vector<TCapture> firsts;
    std::vector<double> ff50s, ff1s, ff50Cpus, ff1Cpus;
    for (int run = 0; run < rounds; ++run) {
      auto ffmpegSide = [&] {
        double cpu = 0;
        ff50s.push_back(
            TimeFfmpeg({"-ss", ss, "-i", file, "-frames:v", "50", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"}, &cpu));
        ff50Cpus.push_back(cpu);
        ff1s.push_back(
            TimeFfmpeg({"-ss", ss, "-i", file, "-frames:v", "1", "-pix_fmt", "rgb24", "-f", "rawvideo", "-"}, &cpu));
        ff1Cpus.push_back(cpu);
      };
      if (run % 2) ffmpegSide();
      TCapture c;
      if (!FirstCaptureInChild(QCoreApplication::applicationFilePath(), &c)) return 1;
      firsts.push_back(c);
      if (run % 2 == 0) ffmpegSide();
    }
    std::vector<double> wholes, opens, seeks, steps, cpus, stepCpus, ratios, frameRatios, cpuRatios;
    for (int run = 0; run < rounds; ++run) {
      const TCapture& c = firsts[size_t(run)];
      const double ffFrame = (ff50s[size_t(run)] - ff1s[size_t(run)]) / 49;
      wholes.push_back(c.Whole);
      opens.push_back(c.Open);
      seeks.push_back(c.Seek);
      steps.push_back(c.Seconds);
      cpus.push_back(c.WholeCpu);
      stepCpus.push_back(c.Cpu);
      ratios.push_back(c.Whole / ff50s[size_t(run)]);
      frameRatios.push_back(c.Seconds / 50 / ffFrame);
      cpuRatios.push_back(c.WholeCpu / ff50Cpus[size_t(run)]);
    }
    const double ff50 = Median(ff50s), ff1 = Median(ff1s), ff50Cpu = Median(ff50Cpus), ff1Cpu = Median(ff1Cpus);
    const double ours = Median(wholes), ourFrame = Median(steps) / 50, ffFrame = (ff50 - ff1) / 49;
    const double oursCpu = Median(cpus), ourFrameCpu = Median(stepCpus) / 50, ffCpuFrame = (ff50Cpu - ff1Cpu) / 49;
    auto list = [](const std::vector<double>& v, double scale, const char* format) {
      for (double x : v) std::printf(format, x * scale);
    };
    std::printf("(a) capture 50 frames from 20 s (frames %d..%d, %lld bytes kept), the first of a fresh process, %d"
                " processes taking turns with ffmpeg; load average %.1f before, %.1f after\n",
                firsts.back().First, firsts.back().Last, static_cast<long long>(firsts.back().Bytes), rounds, load0,
                LoadAverage());
    std::printf("    whole run (middle): ours %.3f s   ffmpeg %.3f s   ratio %.2f (ours: open %.3f s, seek %.3f s, 50 steps"
                " %.3f s)\n",
                ours, ff50, ours / ff50, Median(opens), Median(seeks), Median(steps));
    std::printf("    whole run, each round's ratio:");
    list(ratios, 1, " %.2f");
    std::printf(" (middle %.2f; ours s:", Median(ratios));
    list(wholes, 1, " %.3f");
    std::printf("; ffmpeg s:");
    list(ff50s, 1, " %.3f");
    std::printf(")\n    seek to 20 s, each run (ms):");
    list(seeks, 1e3, " %.0f");
    std::printf("; open (ms):");
    list(opens, 1e3, " %.0f");
    std::printf("\n    per frame (middle): ours %.2f ms  ffmpeg %.2f ms  ratio %.2f (each round's ratio:", ourFrame * 1e3,
                ffFrame * 1e3, ourFrame / ffFrame);
    list(frameRatios, 1, " %.2f");
    std::printf(")\n    our CPU time per frame: %.2f ms (%.2f cores busy while stepping)\n", ourFrameCpu * 1e3,
                ourFrameCpu * 50 / (ourFrame * 50));
    std::printf("    CPU time (all threads, middle): whole run ours %.3f s  ffmpeg %.3f s  ratio %.2f (each round's:",
                oursCpu, ff50Cpu, oursCpu / ff50Cpu);
    list(cpuRatios, 1, " %.2f");
    std::printf("); per frame ours %.2f ms  ffmpeg %.2f ms  ratio %.2f\n", ourFrameCpu * 1e3, ffCpuFrame * 1e3,
                ourFrameCpu / ffCpuFrame);

    // The same capture in one process, once its first capture's pictures are let go (the user
    // deleted them): the pictures then go to memory this process had before. Against ffmpeg's
    // pure decode of the same frames (default threads, no conversion, no output), taking turns.
    TFFPlayer player;
    if (!player.Open(file, nullptr, true)) {
      std::fprintf(stderr, "cannot open the file\n");
      return 1;
    }
    std::vector<QImage> kept;
    CaptureFrom20(player, kept);
    // What memory the system has never handed to this process costs here: the first write
    // of ten more pictures of that size, made the way the player makes its pictures.
    double freshMs = 0;
    {
      const QImage& like = kept.front();
      std::shared_ptr<TPicturePool> pool = TPicturePool::Create(0);
      std::vector<QImage> fresh;
      QElapsedTimer t;
      t.start();
      for (int i = 0; i < 10; ++i) {
        fresh.push_back(pool->NewImage(like.width(), like.height(), like.format()));
        if (!fresh.back().isNull()) std::memset(fresh.back().bits(), 0, size_t(fresh.back().sizeInBytes()));
      }
      freshMs = t.nsecsElapsed() / 1e6 / 10;
    }
    std::vector<double> againSeconds, againCpu, dec50s, dec1s;
    TCapture again;
    for (int run = 0; run < rounds; ++run) {
      kept.clear();
      again = CaptureFrom20(player, kept);
      againSeconds.push_back(again.Seconds);
      againCpu.push_back(again.Cpu);
      dec50s.push_back(TimeFfmpeg({"-ss", ss, "-i", file, "-frames:v", "50", "-f", "null", "-"}));
      dec1s.push_back(TimeFfmpeg({"-ss", ss, "-i", file, "-frames:v", "1", "-f", "null", "-"}));
    }
    kept.clear();
    player.Stop(true);
    const double dec50 = Median(dec50s), dec1 = Median(dec1s);
    const double againFrame = Median(againSeconds) / 50, decFrame = (dec50 - dec1) / 49;
    std::printf("    per frame vs pure decode: ours (first capture) %.2f ms, ffmpeg decode %.2f ms, ratio %.2f\n",
                ourFrame * 1e3, decFrame * 1e3, ourFrame / decFrame);
    std::printf("    fresh memory: the first write of a new picture of that size takes %.2f ms here\n", freshMs);
    std::printf("    again, after the first pictures were let go (frames %d..%d, middle of %d): ours %.2f ms per frame,"
                " ratio to pure decode %.2f (CPU %.2f ms per frame; runs:",
                again.First, again.Last, rounds, againFrame * 1e3, againFrame / decFrame,
                Median(againCpu) / 50 * 1e3);
    list(againSeconds, 1e3 / 50, " %.2f");
    std::printf(" ms; pure decode runs:");
    for (int run = 0; run < rounds; ++run) std::printf(" %.2f", (dec50s[size_t(run)] - dec1s[size_t(run)]) / 49 * 1e3);
    std::printf(" ms)\n\n");
  }

  // ---- (b) 20 exact seeks to scattered times ---------------------------------------------
  if (parts.contains('b')) {
    // Scattered over the file, far from and close to key frames (every 250 frames = 8.33 s).
    const std::vector<double> times = {4.1,  23.7, 12.03, 31.9, 7.77, 36.5, 18.2, 2.5,  27.33, 14.9,
                                       33.3, 9.6,  21.1,  5.0,  38.4, 16.6, 29.0, 11.4, 25.55, 34.8};
    TFFPlayer player;
    player.Open(file, nullptr, true);
    double ours = 0, ff = 0, worstOurs = 0, worstFf = 0;
    int exact = 0;
    for (double t : times) {
      QElapsedTimer s;
      s.start();
      player.Seek(std::llround(t * 1e6), sfExact, true);
      const double o = s.nsecsElapsed() / 1e9;
      const int want = int(std::floor(t * 30 + 1e-6));  // the frame whose interval holds t
      const int got = ReadFrameIndex(player.CurrentFrame().copy(0, 0, 320, 240));
      if (got == want)
        ++exact;
      else
        std::printf("    seek to %.3f s showed frame %d, not %d\n", t, got, want);
      const double f = TimeFfmpeg({"-ss", QString::number(t, 'f', 3), "-i", file, "-frames:v", "1", "-f", "null", "-"});
      ours += o;
      ff += f;
      worstOurs = std::max(worstOurs, o);
      worstFf = std::max(worstFf, f);
    }
    player.Stop(true);
    std::printf("(b) 20 exact seeks (%d of 20 on the exact frame)\n", exact);
    std::printf("    total:     ours %.3f s   ffmpeg %.3f s   ratio %.2f\n", ours, ff, ours / ff);
    std::printf("    per seek:  ours %.1f ms  ffmpeg %.1f ms  (slowest: ours %.1f ms, ffmpeg %.1f ms)\n\n",
                ours / 20 * 1e3, ff / 20 * 1e3, worstOurs * 1e3, worstFf * 1e3);
  }

  // ---- (d) ten steps backward ---------------------------------------------------------------
  if (parts.contains('d')) {
    TimeFfmpeg({"-i", file, "-t", "1", "-f", "null", "-"});
    // In the middle of a group of pictures (key frames at 500 and 750), and just after a key
    // frame, so that the steps cross it into the group before.
    for (double t : {20.5, 16.9}) {
      TFFPlayer player;
      player.Open(file, nullptr, true);
      const int start = int(std::floor(t * 30 + 1e-6));
      // The exact seek to the same picture, as a reference (the first time: a cold decoder).
      player.Seek(std::llround(t * 1e6), sfExact, true);
      player.Seek(std::llround((t + 3) * 1e6), sfExact, true);
      QElapsedTimer s;
      s.start();
      player.Seek(std::llround(t * 1e6), sfExact, true);
      const double seek = s.nsecsElapsed() / 1e9;
      // ... and to the frame the tenth step lands on.
      player.Seek(std::llround((t + 3) * 1e6), sfExact, true);
      s.restart();
      player.Seek(std::llround((start - 10 + 0.5) / 30.0 * 1e6), sfExact, true);
      const double seekLast = s.nsecsElapsed() / 1e9;
      player.Seek(std::llround(t * 1e6), sfExact, true);
      if (ReadFrameIndex(player.CurrentFrame().copy(0, 0, 320, 240)) != start)
        std::printf("    the seek to %.1f s missed frame %d\n", t, start);
      int exact = 0;
      std::vector<double> steps;
      for (int i = 1; i <= 10; ++i) {
        QElapsedTimer st;
        st.start();
        player.StepToPreviousFrame();
        WaitPosition(player);
        steps.push_back(st.nsecsElapsed() / 1e9);
        if (ReadFrameIndex(player.CurrentFrame().copy(0, 0, 320, 240)) == start - i) ++exact;
      }
      player.Stop(true);
      double total = 0, slowest = 0;
      for (double v : steps) {
        total += v;
        slowest = std::max(slowest, v);
      }
      const double ff = TimeFfmpeg({"-ss", QString::number(t, 'f', 3), "-i", file, "-frames:v", "1", "-f", "null", "-"});
      std::printf("(d) 10 steps backward from %.1f s (frame %d to %d; %d of 10 on the exact frame)\n", t, start,
                  start - 10, exact);
      std::printf("    steps (ms):");
      for (double v : steps) std::printf(" %.1f", v * 1e3);
      std::printf("\n    per step:  ours %.1f ms (slowest %.1f ms)   ffmpeg -ss %.1f ms   ratio %.2f\n",
                  total / 10 * 1e3, slowest * 1e3, ff * 1e3, total / 10 / ff);
      std::printf("    one exact seek of ours: to frame %d %.1f ms, to frame %d %.1f ms\n", start, seek * 1e3,
                  start - 10, seekLast * 1e3);
      std::printf("    ten steps: ours %.3f s = %.2f x the seek to frame %d, %.2f x the seek to frame %d\n\n", total,
                  total / seek, start, total / seekLast, start - 10);
    }
  }

  // ---- (c) playback -------------------------------------------------------------------------
  if (parts.contains('c')) {
    const int seconds = qEnvironmentVariableIsSet("KC_BENCH_SECONDS") ? qEnvironmentVariableIntValue("KC_BENCH_SECONDS") : 20;
    TFFPlayer player;
    int shown = 0;
    QObject::connect(&player, &TFFPlayer::OnPosition, [&] { ++shown; });
    const double cpu0 = CpuSeconds(RUSAGE_SELF);
    QElapsedTimer wall;
    wall.start();
    player.Open(file, nullptr, false);
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double w = wall.nsecsElapsed() / 1e9;
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
    const long long dropped = player.DroppedFrames();
    const double reached = player.CurrentPTS() / 1e6;
    player.Stop(true);
    const double child0 = CpuSeconds(RUSAGE_CHILDREN);
    TimeFfmpeg({"-re", "-t", QString::number(seconds), "-i", file, "-pix_fmt", "rgb24", "-f", "rawvideo", "-"});
    const double ffCpu = CpuSeconds(RUSAGE_CHILDREN) - child0;
    std::printf("(c) %d s of 1080p30 playback (system clock)\n", seconds);
    std::printf("    ours: %d pictures shown up to %.2f s, %lld dropped, CPU %.2f s = %.0f%% of one core\n", shown,
                reached, dropped, cpu, cpu / w * 100);
    std::printf("    ffmpeg -re to RGB: CPU %.2f s = %.0f%% of one core   ratio %.2f\n", ffCpu, ffCpu / seconds * 100,
                cpu / ffCpu);
  }
  return 0;
}
