// kc_frame_sweep: the frame-accuracy sweep for any video file (see the player's README).
//   kc_frame_sweep [--seek-every N] [--no-seeks] [--no-steps] [--damaged] FILE...
// For every frame: exact seeks to the first, middle and last microsecond of its display
// interval; steps forward over the whole file; steps back from the end. Each answer is
// compared with a full decode of the file. Exit code 0 when every answer was right.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

#include "FrameSweep.h"
#include "desktop/AVLib.h"
#include "app/kcp_common.h"

int main(int argc, char** argv) {
  // No sound is needed: play by the system clock.
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  QCoreApplication app(argc, argv);
  TSweepOptions options;
  QStringList files;
  const QStringList args = app.arguments().mid(1);
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--seek-every" && i + 1 < args.size())
      options.SeekEvery = std::max(1, args[++i].toInt());
    else if (args[i] == "--no-seeks")
      options.Seeks = false;
    else if (args[i] == "--no-steps")
      options.Forward = options.Backward = false;
    else if (args[i] == "--damaged")
      options.AllowOtherPixels = true;
    else
      files << args[i];
  }
  if (files.isEmpty()) {
    std::fprintf(stderr, "usage: kc_frame_sweep [--seek-every N] [--no-seeks] [--no-steps] [--damaged] FILE...\n");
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
    QElapsedTimer t;
    t.start();
    const TReference ref = DecodeWholeFile(file);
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
  return allRight ? 0 : 1;
}
