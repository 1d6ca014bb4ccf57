// Shot detection and command-line contact sheets beside the ffmpeg command line; see
// README.md. bench_shots [--runs N | --scores VIDEO]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "../player/bench_common.h"
#include "shots/ShotDetector.h"
#include "shots/VideoFrames.h"

namespace {

// Code stays -1 unless the program exited normally, so a test for 0 also catches a crash.
struct TRun {
  QByteArray Out, Err;
  int Code = -1;
  double Seconds = 0;
};

TRun Run(const QString& program, const QStringList& args) {
  QProcess p;
  QElapsedTimer t;
  // The clock starts before the process does, so Seconds includes the launch. It is read before
  // the output is collected, and the wait has no time limit.
  t.start();
  p.start(program, args);
  p.waitForFinished(-1);
  TRun r;
  r.Seconds = t.nsecsElapsed() / 1e9;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}

// Mean, median and best of some runs' seconds.
struct TTimes {
  double Mean = 0, Median = 0, Best = 0;
  // Takes its own copy because it sorts it. The list must hold at least one time, since the median
  // and best index into it. For 9, 1, 2, 4 the mean is 4, the median (2 + 4) / 2 = 3 and the best
  // 1.
  explicit TTimes(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    for (double x : t) Mean += x / double(t.size());
    Median = t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    Best = t.front();
  }
};

QString MachineLoad() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QStringLiteral("?");
}

// The best of three runs (the machine is shared).
TRun Best(const QString& program, const QStringList& args) {
  TRun best;
  for (int i = 0; i < 3; ++i) {
    TRun r = Run(program, args);
    // The first run is taken unconditionally: best.Seconds starts at 0, which no measured time
    // would beat.
    if (i == 0 || r.Seconds < best.Seconds) best = r;
  }
  return best;
}

// Tallies finds against true cuts. Add may be called once per clip, and the counts then run on
// over all of them, so the ratios weigh every cut alike and not every clip.
struct TCount {
  int Hits = 0, False = 0, Missed = 0;
  void Add(const std::vector<int64_t>& found, const std::vector<int64_t>& truth) {
    // Each true cut can be matched once: it leaves the set when a find takes it, and what remains
    // at the end is missed. With truth 50 and finds 49 and 51, 49 is a hit and 51 is false, giving
    // precision 0.5 and recall 1.
    std::set<int64_t> open(truth.begin(), truth.end());
    for (int64_t f : found) {
      auto it = std::find_if(open.begin(), open.end(), [f](int64_t t) { return std::llabs(t - f) <= 1; });
      if (it != open.end()) {
        ++Hits;
        open.erase(it);
      } else {
        ++False;
      }
    }
    Missed += int(open.size());
  }
  // Without finds there is nothing wrong among them, so precision is 1; likewise recall is 1
  // without true cuts. F1 guards the case where both are 0.
  double Precision() const { return Hits + False ? double(Hits) / (Hits + False) : 1.0; }
  double Recall() const { return Hits + Missed ? double(Hits) / (Hits + Missed) : 1.0; }
  double F1() const { return Precision() + Recall() > 0 ? 2 * Precision() * Recall() / (Precision() + Recall()) : 0; }
};

// ffmpeg's scdet score of every frame (frame number -> score), from one pass.
std::map<int64_t, double> ScdetScores(const QString& file) {
  // sc_pass=0 lets every frame through, and the metadata filter prints to standard output, which
  // Run collects. The threshold given here does not limit the scores, so Above can try many
  // thresholds later without decoding again.
  const TRun r = Run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file, "-vf",
                                                "scdet=threshold=100:sc_pass=0,metadata=print:file=-", "-f", "null", "-"});
  std::map<int64_t, double> scores;
  // The frame line comes before its score line, so a score belongs to the last frame number seen.
  // The -1 drops a score that comes before any frame line.
  int64_t frame = -1;
  static const QRegularExpression frameRe(QStringLiteral("^frame:(\\d+)"));
  static const QRegularExpression scoreRe(QStringLiteral("lavfi\\.scd\\.score=([0-9.]+)"));
  for (const QByteArray& line : r.Out.split('\n')) {
    const QString l = QString::fromUtf8(line);
    auto m = frameRe.match(l);
    if (m.hasMatch()) frame = m.captured(1).toLongLong();
    auto s = scoreRe.match(l);
    if (s.hasMatch() && frame >= 0) scores[frame] = s.captured(1).toDouble();
  }
  return scores;
}

// Frame 0 has no frame before it and cannot be a cut, so it is left out, as in Ours. The map is
// ordered, so the result is ascending.
std::vector<int64_t> Above(const std::map<int64_t, double>& scores, double threshold) {
  std::vector<int64_t> out;
  for (const auto& [frame, score] : scores)
    if (frame > 0 && score >= threshold) out.push_back(frame);
  return out;
}

// Returns the shot starts as cut positions. The shot that opens the video at frame 0 is dropped,
// because the truth lists hold changes only. A failed scan is reported and whatever shots it
// delivered are still returned.
std::vector<int64_t> Ours(const QString& file, double threshold) {
  TShotScan scan;
  scan.File = file;
  scan.Threshold = threshold;
  std::vector<TShot> shots;
  QString why;
  if (!ScanShots(scan, &shots, &why)) std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(why));
  std::vector<int64_t> out;
  for (const TShot& s : shots)
    if (s.FrameNumber > 0) out.push_back(s.FrameNumber);
  return out;
}

// Every frame's difference from the one before and the detector's verdict, for tuning.
void PrintScores(const QString& file) {
  TVideoFrames video;
  QString why;
  if (!video.Open(file, &why, true)) {
    std::fprintf(stderr, "%s\n", qPrintable(why));
    return;
  }
  // Frames whose features cannot be computed are skipped, so the printed index is the position in
  // this list. The detector is fed the same list, and its starts are looked up by that index.
  std::vector<TShotFeatures> all;
  TFrameFeatures reader;
  while (AVFrame* f = video.Next()) {
    TShotFeatures features;
    if (reader.Of(f, &features)) all.push_back(features);
  }
  TShotDetector d;
  for (const auto& f : all) d.Push(f);
  d.Finish();
  std::set<int64_t> starts;
  for (int64_t s : d.TakeShotStarts()) starts.insert(s);
  for (size_t i = 1; i < all.size(); ++i) {
    // The distance over two frames tells a flash from a cut. After a one-frame flash at 10, frame
    // 11 is far from 10 but close to 9; after a real cut at 10, frame 11 stays far from 9.
    const double two = i >= 2 ? ShotDistance(all[i - 2], all[i]) : 0;
    std::printf("%zu %.3f two-back %.3f %s\n", i, ShotDistance(all[i - 1], all[i]), two, starts.count(int64_t(i)) ? "CUT" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString error;
  // The libraries must be loaded before the first call through AV, which is the log level just
  // below.
  if (!LoadBenchMediaLibraries(QStringLiteral("kc-bench-shots-libs"), &error)) {
    std::fprintf(stderr, "media libraries: %s\n", qPrintable(error));
    return 1;
  }
  AV.av_log_set_level(AV_LOG_QUIET);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args[1] == QLatin1String("--scores")) {
    PrintScores(args[2]);
    return 0;
  }
  int runs = 10;
  // A number below 1, or text that toInt turns into 0, becomes one run, so that TTimes never gets
  // an empty list.
  if (args.size() >= 3 && args[1] == QLatin1String("--runs")) runs = std::max(1, args[2].toInt());
  const QString dir = QDir::tempPath() + QStringLiteral("/kc-bench-shot-clips");
  const TRun made = Run(QStringLiteral("bash"), {QStringLiteral(KC_SHOT_CLIPS_SCRIPT), dir, QStringLiteral("--large")});
  if (made.Code != 0) {
    std::fprintf(stderr, "shot-clips.sh failed: %s\n", made.Err.constData());
    return 1;
  }
  // One frame number per line, blank lines skipped. A file that cannot be opened gives an empty
  // list, which ends the program below; otherwise recall would read 1 with nothing to find.
  const auto readTruth = [&dir](const char* name) {
    std::vector<int64_t> truth;
    QFile f(dir + QLatin1Char('/') + QLatin1String(name));
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& l : f.readAll().split('\n'))
        if (!l.trimmed().isEmpty()) truth.push_back(l.trimmed().toLongLong());
    return truth;
  };
  const std::vector<int64_t> truth = readTruth("shots.txt"), gradualTruth = readTruth("gradual.txt");
  if (truth.empty() || gradualTruth.empty()) return 1;
  const QStringList clips = {dir + "/shots.mp4", dir + "/flash.mp4", dir + "/pan.mp4", dir + "/fast.mp4",
                             dir + "/gradual.mp4"};
  // Goes by the same index as clips, oursFound and scores, so a new clip needs its entry at the
  // same place here. The empty lists belong to clips without cuts, where every find is false.
  const std::vector<std::vector<int64_t>> truths = {truth, {}, {}, {}, gradualTruth};
  std::vector<std::vector<int64_t>> oursFound;
  for (const QString& c : clips) oursFound.push_back(Ours(c, kDefaultShotThreshold));
  std::vector<std::map<int64_t, double>> scores;
  for (const QString& c : clips) scores.push_back(ScdetScores(c));

  std::printf("Cuts: %zu true cuts in shots.mp4 (none in flash.mp4, pan.mp4, fast.mp4); gradual.mp4: two dissolves,\n"
              "a fade out and in, a cut (%zu starts, a dissolve's or fade's at its middle). A find within one frame counts.\n",
              truth.size(), gradualTruth.size());
  auto row = [](const char* name, const TCount& c) {
    std::printf("%-28s %9.3f %9.3f %6d %6d %6d\n", name, c.Precision(), c.Recall(), c.Hits, c.False, c.Missed);
  };
  // Prints one table over the clips whose indexes are in which, adding them all into one count per
  // detector: ours at its default threshold, scdet at 10, and scdet at its best threshold.
  const auto table = [&](const char* title, const std::vector<int>& which) {
    std::printf("\n%s\n%-28s %9s %9s %6s %6s %6s\n", title, "detector", "precision", "recall", "hits", "false", "missed");
    TCount ours;
    for (int i : which) ours.Add(oursFound[size_t(i)], truths[size_t(i)]);
    const QByteArray oursName = QStringLiteral("Kinoclip (default %1)").arg(kDefaultShotThreshold).toUtf8();
    row(oursName.constData(), ours);
    auto scdet = [&](double threshold) {
      TCount c;
      for (int i : which) c.Add(Above(scores[size_t(i)], threshold), truths[size_t(i)]);
      return c;
    };
    row("ffmpeg scdet (default 10)", scdet(10));
    double bestT = 10;
    TCount best = scdet(10);
    // Tries 1, 1.5, 2 and so on to 60 on the very clips being scored, so scdet is shown at its
    // most favourable. Half steps are exact in binary, so 60 itself is reached. Only a strictly
    // better F1 replaces the default, so 10 stays on a tie.
    for (double t = 1; t <= 60; t += 0.5) {
      const TCount c = scdet(t);
      if (c.F1() > best.F1()) {
        best = c;
        bestT = t;
      }
    }
    const QByteArray tuned = QStringLiteral("ffmpeg scdet (best, %1)").arg(bestT).toUtf8();
    row(tuned.constData(), best);
  };
  table("Hard cuts (shots, flash, pan, fast):", {0, 1, 2, 3});
  table("Gradual changes (gradual.mp4):", {4});
  table("All five clips:", {0, 1, 2, 3, 4});
  std::printf("Kinoclip on gradual.mp4:");
  for (int64_t n : oursFound[4]) std::printf(" %lld", (long long)n);
  std::printf("  (true:");
  for (int64_t n : gradualTruth) std::printf(" %lld", (long long)n);
  std::printf(")\n");

  std::printf("\nSpeed (wall seconds over %d runs each, the two programs taking turns; load %s):\n", runs,
              qPrintable(MachineLoad()));
  const QString exe = QStringLiteral(KC_KINOCLIP_EXE);
  // The two programs alternate within each round, so a change in the machine's load falls on both.
  // The ratio divides ffmpeg's mean by ours: 0.9 s against 0.3 s prints 3.00, and above 1 means
  // ours was faster.
  const auto compare = [runs](const char* what, const QString& p1, const QStringList& a1, const QString& p2,
                              const QStringList& a2) {
    std::vector<double> t1, t2;
    for (int i = 0; i < runs; ++i) {
      t1.push_back(Run(p1, a1).Seconds);
      t2.push_back(Run(p2, a2).Seconds);
    }
    const TTimes k(t1), f(t2);
    std::printf("  %-34s kinoclip mean %6.3f median %6.3f best %6.3f | ffmpeg mean %6.3f median %6.3f best %6.3f | "
                "ffmpeg/ours (mean) %.2f\n",
                what, k.Mean, k.Median, k.Best, f.Mean, f.Median, f.Best, f.Mean / k.Mean);
  };
  // Launching alone is measured first, to show how much of the times that follow is start-up.
  compare("start only (--version / -version)", exe, {"--version"}, "ffmpeg", {"-version"});
  for (const QString& clip : {dir + "/shots.mp4", dir + "/shots-1080p.mp4"}) {
    const QByteArray what = QStringLiteral("--scenes / scdet %1").arg(QFileInfo(clip).fileName()).toUtf8();
    compare(what.constData(), exe, {"--scenes", clip}, "ffmpeg",
            {"-v", "error", "-i", clip, "-an", "-vf", "scdet", "-f", "null", "-"});
  }
  const QString big = dir + "/shots-1080p.mp4";
  const QString sheet = QDir::tempPath() + "/kc-bench-sheet.jpg";
  const TRun ks = Best(exe, {"--contact-sheet", sheet, big});
  // 1000 frames: every 62nd, the first 16 tiled, each scaled to the cell width as ours.
  const TRun fs = Best("ffmpeg", {"-v", "error", "-y", "-i", big, "-an", "-vf",
                                  "select='not(mod(n,62))',scale=143:-1,tile=4x4:margin=5:padding=5", "-frames:v", "1",
                                  "-q:v", "3", QDir::tempPath() + "/kc-bench-sheet-ffmpeg.jpg"});
  // The ratio again has ffmpeg's time on top. The select expression keeps frames 0, 62, 124 and so
  // on to 930, which fills the 16 cells.
  std::printf("  16-frame sheet of a 1080p 40 s file: kinoclip --contact-sheet %6.2f   ffmpeg select,tile=4x4 %6.2f   ratio %.2f\n",
              ks.Seconds, fs.Seconds, fs.Seconds / ks.Seconds);
  if (ks.Code != 0) std::printf("  (kinoclip failed: %s)\n", ks.Err.constData());
  return 0;
}
