// kc_frame_sweep: the frame-accuracy sweep for any video file (see the player's README).
//   kc_frame_sweep [--seek-every N] [--no-seeks] [--no-steps] [--damaged] [--time-limit S] [--tolerance LEVELS] [--chain FILTERS] [--packet-times] FILE...
// For every frame: exact seeks to the first, middle and last microsecond of its display
// interval; steps forward over the whole file; steps back from the end. Each answer is
// compared with ffmpeg's decode of the file (the ffmpeg and ffprobe commands): the time
// exactly, the pixels within a tolerance (1 level unless given, a mean per channel) of
// ffmpeg's conversion to RGB (its own unless a filter chain is given). --packet-times: the
// times are the packets' in order (AVI with packed B-frames). Exit code 0 when every answer
// was right.
// A file that takes longer than the time limit (600 s unless given) ends there and counts
// as failed. SIGTERM or SIGINT ends the sweep at the next answer (143 or 130); when the
// program does not get there within 5 seconds it ends at once.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "app/media_libraries.h"
#include "FrameSweep.h"
#include "desktop/AVLib.h"

namespace {

std::atomic<bool> gStop{false};
std::atomic<int> gSignal{0};

void OnSignal(int sig) {
  gSignal = sig;
  gStop = true;
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Ends the program when a stop asked for is not reached in time (a call that hangs).
  std::thread([] {
    while (!gStop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(5));
    static const char msg[] = "kc_frame_sweep: stopped\n";
    [[maybe_unused]] const auto n = ::write(2, msg, sizeof msg - 1);
    ::_exit(128 + gSignal.load());
  }).detach();
  // No sound is needed: play by the system clock.
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QCoreApplication app(argc, argv);
  TSweepOptions options;
  TReferenceOptions refOptions;
  options.TimeLimitMs = 600 * 1000;
  options.Stop = &gStop;
  QStringList files;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--seek-every" && i + 1 < args.size())
      options.SeekEvery = std::max(1, args[++i].toInt());
    else if (args[i] == "--no-seeks")
      options.Seeks = false;
    else if (args[i] == "--no-steps")
      options.Forward = options.Backward = false;
    else if (args[i] == "--time-limit" && i + 1 < args.size())
      options.TimeLimitMs = std::max(1, args[++i].toInt()) * 1000;
    else if (args[i] == "--tolerance" && i + 1 < args.size())
      refOptions.Tolerance = args[++i].toDouble();
    else if (args[i] == "--packet-times")
      refOptions.PacketTimes = true;
    else if (args[i] == "--chain" && i + 1 < args.size())
      refOptions.Chain = args[++i];
    else if (args[i] == "--damaged")
      options.AllowOtherPixels = true;
    else
      files << args[i];
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: kc_frame_sweep [--seek-every N] [--no-seeks] [--no-steps] [--damaged] [--time-limit S] [--tolerance LEVELS] [--chain FILTERS] [--packet-times] FILE...\n");
    return 2;
  }
  const QString libs = QDir::tempPath() + "/kc_frame_sweep_libs/";
  QDir().mkpath(libs);
  ExtractDllLibTo(libs);
  QString error;
  if (!LoadAVLib(libs, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  bool allRight = true;
  for (const QString& file : files) {
    if (gStop) break;
    QElapsedTimer t;
    t.start();
    const TReference ref = FfmpegReference(file, refOptions);
    if (!ref.Error.isEmpty()) {
      std::printf("%s: %s\n", qPrintable(file), qPrintable(ref.Error));
      allRight = false;
      continue;
    }
    const TSweepFigures fig = SweepFile(file, ref, options);
    std::printf("%s: %s%s (%.1f s)\n", qPrintable(QDir(file).dirName()), qPrintable(fig.Summary()),
                ref.DerivedTimes ? " [times derived from the packets]" : "", t.elapsed() / 1000.0);
    for (const QString& w : fig.Wrong) std::printf("  %s\n", qPrintable(w));
    for (int i : fig.OtherPixels)
      std::printf("  frame %d (%lld us): shown at its time, pixels differ from the full decode\n", i,
                  static_cast<long long>(ref.Frames[i].Pts));
    std::fflush(stdout);
    allRight = allRight && fig.AllRight();
  }
  if (gStop) return 128 + gSignal.load();
  return allRight ? 0 : 1;
}
