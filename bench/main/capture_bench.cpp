// Next 50 with the time stamp, through the player, against the ffmpeg command line.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/media_libraries.h"
#include "main/capture.h"
#include "player/FFPlayer.h"

namespace {
// Returns the program's exit code, or -1 when it does not start within 30 s or ends by a crash.
// Once it has started, the wait has no limit. Its error output goes straight to ours, so ffmpeg's
// own message appears before the caller's.
int Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  if (!p.waitForStarted(30000)) return -1;
  p.waitForFinished(-1);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The by-frame capture on the real player; frames are copied as the strip would.
class TBenchCapture : public TFrameCapture {
 public:
  // Forwards each call to P, which it does not own; P must be set before a capture starts.
  struct TLink : TCapturePlayer {
    TFFPlayer* P = nullptr;
    QImage CurrentFrame() override { return P->CurrentFrame(); }
    QImage CurrentFrameCopy() override { return P->CurrentFrameCopy(); }
    int64_t CurrentPTS() override { return P->CurrentPTS(); }
    void Pause() override { P->Pause(); }
    void TogglePause() override { P->TogglePause(); }
    void StepToNextFrame() override { P->StepToNextFrame(); }
  } Link;
  std::vector<QImage> Frames;
  void SetCaptureButtonNormal(bool) override {}
  TCapturePlayer* CapturePlayer() override { return &Link; }
  void AppendToStrip(const QImage& B) override { Frames.push_back(B.copy()); }
  // Switches the time stamp on, the counterpart of drawtext on the ffmpeg side.
  bool AddTimeWatermark() const override { return true; }
};

// Takes a copy, so sorting leaves the caller's order alone. V must not be empty; for an even count
// it gives the upper middle value, such as v[2] of four.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  QTemporaryDir tmp;
  const QString video = tmp.path() + "/bench720.mp4";
  // 12 s at 25 fps gives 300 frames, so 50 frames from 6 s on end near 8 s, well before the end.
  if (Run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=25:d=12",
                     "-c:v", "libx264", "-preset", "veryfast", "-g", "250", "-pix_fmt", "yuv420p", video}) != 0) {
    std::fprintf(stderr, "ffmpeg could not make the video\n");
    return 1;
  }
  const QString libs = tmp.path() + "/libs/";
  QDir().mkpath(libs);
  ExtractDllLibTo(libs);
  if (!TFFPlayer::LoadAVLib(libs)) {
    std::fprintf(stderr, "the media libraries did not load\n");
    return 1;
  }

  const int64_t startUs = 6000000;  // 6 s in, half way between key frames
  std::vector<double> ours, theirs;
  for (int r = 0; r < runs; ++r) {
    // A new player and capture each round, so every measured time includes opening the file.
    TFFPlayer player;
    TBenchCapture cap;
    cap.Link.P = &player;
    // Each position the player reports drives the next capture step, so the event loop below must
    // keep running until the capture ends.
    QObject::connect(&player, &TFFPlayer::OnPosition, [&](QObject*, qint64) { cap.CaptureByFrameStep(); });
    QElapsedTimer t;
    t.start();
    if (!player.Open(video, nullptr, true)) return 1;
    player.Seek(startUs, sfExact, true);
    cap.StartCaptureByFrame(50, 0);
    while (cap.CapturingByFrame) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ours.push_back(t.nsecsElapsed() / 1e6);
    if (cap.Frames.size() != 50) std::fprintf(stderr, "captured %zu frames\n", cap.Frames.size());
    player.Stop(true);

    t.restart();
    // A frame lasts 40 ms, so 6.04 s is the frame after the one at 6 s: 151, counted from 0.
    // Converting to rgb24 is still paid for, while the output is thrown away.
    const int rc = Run("ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-ss", "6.04", "-i", video, "-frames:v",
                                  "50", "-vf",
                                  "drawtext=font=DejaVu Sans:fontsize=11:fontcolor=red:text='%{pts\\:hms}':x=w-tw-2:y=h-th-2",
                                  "-f", "rawvideo", "-pix_fmt", "rgb24", "/dev/null"});
    theirs.push_back(t.nsecsElapsed() / 1e6);
    if (rc != 0) std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
  }
  const double a = Median(ours), b = Median(theirs);
  std::printf("Next 50 with time stamp, 1280x720 H.264, median of %d runs\n", runs);
  // The figure per frame is the whole run divided by 50, with opening and seeking spread over the
  // frames.
  std::printf("  Kinoclip (open, seek, step+stamp+copy): %8.1f ms  (%.2f ms/frame)\n", a, a / 50);
  std::printf("  ffmpeg -ss -frames:v 50 drawtext rgb24:  %8.1f ms  (%.2f ms/frame)\n", b, b / 50);
  // Above 1 means ffmpeg took longer: 300 ms against 200 ms gives 1.50.
  std::printf("  ratio ffmpeg / Kinoclip: %.2f\n", b / a);
  return 0;
}
