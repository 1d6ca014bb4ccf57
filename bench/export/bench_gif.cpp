// Animated GIF: our builder's size-quality curve side by side with the ffmpeg command line
// and gifski. For each set of 50 frames (made by ffmpeg's test sources, or taken from the
// real clips of Debian's opencv-doc package at 640 x 360): animated GIFs with a delay of
// 150 ms from ours at several qualities (full frames and frame differences), ffmpeg with
// three ditherings and gifski at four qualities; printed are the time, the CPU time, the
// file size and the mean SSIM against the source frames (measured by ffmpeg's ssim
// filter), then whether each other point is matched by one of ours. Each set's curve is
// written as a table and drawn as a picture with gnuplot.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "export/VLGIFForm.h"

namespace {

// Builds the same 50-frame animations with our GIF builder, ffmpeg and gifski, and compares them
// by time, size and likeness to the source. main first prepares the frame sets with ffmpeg, then
// for each set collects one Point per tool and setting, checks the other tools' points against
// ours, and writes a table and a gnuplot picture. Run starts every tool except the two helper
// scripts, waits for it without a time limit, and reports success only on a normal exit with code
// 0. Failed measurements keep the value -1, which later steps use to leave points out. Environment
// variables choose the sets, qualities and tools.
bool Run(const QString& program, const QStringList& args, QByteArray* err = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::SeparateChannels);
  p.start(program, args);
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1)) return false;
  if (err) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// CPU seconds (user + system) used so far by this process, or by its finished children.
double CpuSeconds(int who) {
  // Meant for differences of two readings. A child's time appears once the child has been waited
  // for, so read it after Run has returned.
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// -1 means not measured. Bytes is the mark of success for an external tool: its point is kept only
// when this is 0 or more.
struct Result {
  double Cpu = -1;
  double Seconds = -1;
  qint64 Bytes = -1;
  double SSIM = -1;
};

double MeanSSIM(const QString& gif, const QString& raw, int w, int h) {
  QByteArray err;
  // Raw video has no timing of its own, so it is given 20/3 frames a second, one frame per 150 ms,
  // to pair in time with the GIF. The log level must stay at its default, because ffmpeg prints
  // the SSIM summary to stderr as information and -v error would hide it.
  if (!Run(QStringLiteral("ffmpeg"), {"-hide_banner", "-i", gif, "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                                      "-framerate", "20/3", "-i", raw, "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-"},
           &err))
    return -1;
  const auto m = QRegularExpression(QStringLiteral("SSIM .*All:([0-9.]+)")).match(QString::fromUtf8(err));
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// One set of source frames: raw RGB24 and numbered PNGs in dir.
struct FrameSet {
  // Raw feeds our builder, ffmpeg and the SSIM measurement; the PNGs in Dir feed gifski. W and H
  // must match the raw file, which has no header to tell them.
  QString Name, Dir, Raw;
  int W = 0, H = 0;
};

QString ToolOutput(const QString& script, const QString& arg) {
  QProcess p;
  // The script's messages go straight to the console, while its standard output is kept for the
  // answer.
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(script, {arg});
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitCode() != 0) return QString();
  // The answer is the last line that is not empty, so a script may print other lines before it. An
  // empty string tells the caller that there is nothing to use.
  const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Times one external tool run; its CPU time is that of the finished child processes.
template <class F>
void TimeTool(Result& r, const QString& out, const FrameSet& s, F run) {
  QElapsedTimer t;
  // Read before the tool starts, so that earlier children, such as the ffmpeg runs that made the
  // frames, are subtracted.
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  t.start();
  if (!run()) {
    std::fprintf(stderr, "%s failed\n", qPrintable(out));
    // r keeps its -1 values, and the caller then drops the point.
    return;
  }
  r.Seconds = double(t.nsecsElapsed()) / 1e9;
  // Must be read before MeanSSIM, which runs ffmpeg as another child and would add its processor
  // time to the tool's.
  r.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  r.Bytes = QFileInfo(out).size();
  r.SSIM = MeanSSIM(out, s.Raw, s.W, s.H);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int frames = 50;
  const QString source = qEnvironmentVariable("KC_BENCH_GIF_SOURCE", QStringLiteral("mandelbrot"));
  const QString onlyClip = qEnvironmentVariable("KC_BENCH_GIF_CLIP");
  QTemporaryDir tmp;
  // Our points: these qualities, each with full frames and with frame differences.
  std::vector<int> qualities;
  // Parts that are not numbers become 0. Keep the default quality in a custom list if the check of
  // the default is wanted, as that looks for its point.
  for (const QString& q : qEnvironmentVariable("KC_BENCH_GIF_QUALITIES", QStringLiteral("15,25,35,45,55,65,75,78,82,85,90,95,100")).split(QLatin1Char(','), Qt::SkipEmptyParts))
    qualities.push_back(q.toInt());
  // For the switches read this way it counts that the variable exists, not what it holds: setting
  // it to 0 turns the switch on as well.
  const bool withDiffs = !qEnvironmentVariableIsSet("KC_BENCH_GIF_NO_DIFFS");
  const bool oursOnly = qEnvironmentVariableIsSet("KC_BENCH_GIF_OURS_ONLY");
  const bool diffsOnly = qEnvironmentVariableIsSet("KC_BENCH_GIF_DIFFS_ONLY");
  const int workers = qEnvironmentVariableIsSet("KC_BENCH_GIF_WORKERS") ? qEnvironmentVariable("KC_BENCH_GIF_WORKERS").toInt() : 1;
  const QString outDir = qEnvironmentVariable("KC_BENCH_GIF_OUT", QStringLiteral(KC_BINARY_DIR "/bench-gif"));
  const bool keepFiles = qEnvironmentVariableIsSet("KC_BENCH_GIF_KEEP");
  // Zero, a negative number or text gives one run, so there is always a file to measure.
  const int repeats = std::max(1, qEnvironmentVariable("KC_BENCH_GIF_REPEAT", QStringLiteral("1")).toInt());
  QDir().mkpath(outDir);
  // Tried once up front; without gnuplot the data files are still written.
  const bool gnuplot = Run(QStringLiteral("gnuplot"), {"--version"});
  if (!gnuplot) std::fprintf(stderr, "gnuplot is not installed: no pictures, only the tables\n");
  std::printf("Animated GIF, %d frames, delay 150 ms, per-frame palettes; ours with %d worker(s)\n", frames, workers);

  QString gifski;
  if (!qEnvironmentVariableIsSet("KC_BENCH_NO_GIFSKI") && !oursOnly) {
    gifski = ToolOutput(QStringLiteral(KC_SOURCE_DIR "/bench/export/gifski.sh"), QStringLiteral(KC_BINARY_DIR "/npm"));
    if (gifski.isEmpty()) std::fprintf(stderr, "gifski could not be installed with npm: its rows are left out\n");
  }

  // The sets: the fractal at two sizes, then 50 frames of each real clip at 640 x 360.
  std::vector<FrameSet> sets;
  auto prepare = [&](const QString& name, int w, int h, const QStringList& input) {
    // The folder is named by the set's index, not its name, so odd characters in a clip's name do
    // not reach the path. A set that fails is not added, and the next one reuses its folder,
    // overwriting the files.
    FrameSet s{name, tmp.path() + QLatin1Char('/') + QString::number(sets.size()), QString(), w, h};
    QDir().mkpath(s.Dir);
    s.Raw = s.Dir + QStringLiteral("/frames.rgb");
    QStringList args{"-v", "error", "-y"};
    args << input << "-an" << "-frames:v" << QString::number(frames) << "-vf" << QStringLiteral("scale=%1:%2").arg(w).arg(h) << "-f"
         << "rawvideo" << "-pix_fmt" << "rgb24" << s.Raw;
    // The size must match exactly: 50 frames of 640 x 360 are 34,560,000 bytes. A clip with fewer
    // frames fails here and is left out. The PNGs are made from the raw file, not from the input,
    // so gifski sees the same pixels as the others.
    if (!Run(QStringLiteral("ffmpeg"), args) || QFileInfo(s.Raw).size() != qint64(frames) * w * h * 3 ||
        !Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h), "-i",
                                        s.Raw, s.Dir + QStringLiteral("/f%03d.png")})) {
      std::fprintf(stderr, "ffmpeg could not make %d frames of %s\n", frames, qPrintable(name));
      return;
    }
    sets.push_back(s);
  };
  // The clip filter applies to the generated source too, so naming a clip normally skips these two
  // sets.
  if (onlyClip.isEmpty() || source.contains(onlyClip)) {
    std::vector<QSize> sizes{QSize(640, 360), QSize(960, 540)};
    // Drops the 960 x 540 set, the next line the 640 x 360 one; with both variables set no
    // generated set remains.
    if (qEnvironmentVariableIsSet("KC_BENCH_GIF_SMALL_ONLY")) sizes.pop_back();
    if (qEnvironmentVariableIsSet("KC_BENCH_GIF_LARGE_ONLY")) sizes.erase(sizes.begin());
    for (const QSize size : sizes)
      prepare(QStringLiteral("%1 %2x%3").arg(source).arg(size.width()).arg(size.height()), size.width(), size.height(),
              {"-f", "lavfi", "-i", QStringLiteral("%1=size=%2x%3:rate=25").arg(source).arg(size.width()).arg(size.height())});
  }
  if (!qEnvironmentVariableIsSet("KC_BENCH_GIF_NO_CLIPS")) {
    const QString clips = ToolOutput(QStringLiteral(KC_SOURCE_DIR "/tests/fixtures/real-clips.sh"), QStringLiteral(KC_BINARY_DIR "/real-clips"));
    if (clips.isEmpty()) std::fprintf(stderr, "the real clips (opencv-doc) could not be had: their sets are left out\n");
    else
      for (const QFileInfo& f : QDir(clips).entryInfoList({"*.avi", "*.mp4"}, QDir::Files, QDir::Name))
        if (onlyClip.isEmpty() || f.fileName().contains(onlyClip)) prepare(f.fileName(), 640, 360, {"-i", f.filePath()});
  }

  QFile summaryFile(outDir + QStringLiteral("/summary.md"));
  if (!summaryFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return 1;
  // Flushed line by line, so a run that is stopped midway leaves the rows it has finished.
  auto summary = [&](const QString& line) {
    summaryFile.write(line.toUtf8() + '\n');
    summaryFile.flush();
  };
  summary(QStringLiteral("| set | point | wall s | CPU s | MB | SSIM |"));
  summary(QStringLiteral("|---|---|---|---|---|---|"));
  // Prefixes the names of the kept GIFs and the curve files. It is advanced where the stem is
  // built, after the GIFs of the set are done, so both carry the same number.
  int setIndex = 0;
  for (const FrameSet& s : sets) {
    const int w = s.W, h = s.H;
    // Loaded before any timing, so reading the file is not part of our figures.
    std::vector<QImage> images;
    {
      QFile f(s.Raw);
      if (!f.open(QIODevice::ReadOnly)) return 1;
      for (int i = 0; i < frames; ++i) {
        QImage img(w, h, QImage::Format_RGB888);
        // QImage may pad its rows and the raw file does not, hence one read per row.
        for (int y = 0; y < h; ++y) f.read(reinterpret_cast<char*>(img.scanLine(y)), qint64(w) * 3);
        images.push_back(img);
      }
    }
    std::printf("%s, %d frames of %d x %d:\n", qPrintable(s.Name), frames, w, h);
    // Tool is also a key: the comparison and the plots pick points by it, and a name starting with
    // "ours" marks one of ours.
    struct Point {
      QString Tool, Setting;
      Result R;
    };
    std::vector<Point> points;
    auto show = [&](const Point& p) {
      std::printf("  %-8s %-16s %7.2f s (cpu %6.2f s)  %7.3f MB  SSIM %.4f\n", qPrintable(p.Tool), qPrintable(p.Setting), p.R.Seconds, p.R.Cpu,
                  double(p.R.Bytes) / 1e6, p.R.SSIM);
      std::fflush(stdout);
      summary(QStringLiteral("| %1 | %2 %3 | %4 | %5 | %6 | %7 |")
                  .arg(s.Name, p.Tool, p.Setting)
                  .arg(p.R.Seconds, 0, 'f', 2)
                  .arg(p.R.Cpu, 0, 'f', 2)
                  .arg(double(p.R.Bytes) / 1e6, 0, 'f', 3)
                  .arg(p.R.SSIM, 0, 'f', 4));
    };
    for (const bool diffs : {false, true}) {
      // Skips the differences when they are switched off, and the full frames when only
      // differences are wanted.
      if ((diffs && !withDiffs) || (!diffs && diffsOnly)) continue;
      for (const int q : qualities) {
        const QString out = s.Dir + QStringLiteral("/kinoclip-q%1%2.gif").arg(q).arg(diffs ? QStringLiteral("-diff") : QString());
        Point p{diffs ? QStringLiteral("ours-diff") : QStringLiteral("ours"), QStringLiteral("q%1").arg(q), {}};
        // On a shared machine the least of a few runs is the nearest to the work itself.
        for (int run = 0; run < repeats; ++run) {
          QElapsedTimer t;
          const double cpu0 = CpuSeconds(RUSAGE_SELF);
          t.start();
          // A new builder for every run, so nothing carries over from the run before. Its
          // construction, the adding of frames and the saving are all timed.
          TVLGIF gif;
          gif.Loops = 0;
          // Milliseconds per frame. The tools get the same pace as a rate: 1000 / 150 = 6.667,
          // written 20/3 for ffmpeg and 6.6667 for gifski.
          gif.Delay = 150;
          gif.GIFWidth = w;
          gif.GIFHeight = h;
          gif.GIFFileName = out;
          gif.FrameDifferences = diffs;
          gif.SetQuality(q);
          gif.Workers = workers;
          for (const QImage& img : images) gif.AddFrame(img);
          gif.SaveToDisk();
          const double seconds = double(t.nsecsElapsed()) / 1e9, cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
          // The least wall time and the least CPU time are kept apart and may come from different
          // runs.
          if (run == 0 || seconds < p.R.Seconds) p.R.Seconds = seconds;
          if (run == 0 || cpu < p.R.Cpu) p.R.Cpu = cpu;
        }
        // Each run writes the same path, so size and SSIM belong to the file of the last run;
        // measuring once is enough and stays out of the timing.
        p.R.Bytes = QFileInfo(out).size();
        p.R.SSIM = MeanSSIM(out, s.Raw, w, h);
        if (keepFiles) {  // for comparing the files of two builds byte for byte
          // Runs of other characters in the set's name become one underscore: the first set at
          // quality 75 is kept as 00-mandelbrot_640x360-ours-q75.gif. The tool name separates full
          // frames from differences.
          const QString kept = outDir + QStringLiteral("/%1-%2-%3-q%4.gif")
                                            .arg(setIndex, 2, 10, QLatin1Char('0'))
                                            .arg(QString(s.Name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_")), p.Tool)
                                            .arg(q);
          // QFile::copy refuses to overwrite, so without this a file from an earlier run would
          // stay.
          QFile::remove(kept);
          QFile::copy(out, kept);
        }
        points.push_back(p);
        show(p);
      }
    }
    const QString sizeArg = QStringLiteral("%1x%2").arg(w).arg(h);
    if (!oursOnly)
      for (const char* dither : {"floyd_steinberg", "bayer", "none"}) {
        const QString out = s.Dir + QStringLiteral("/ffmpeg-%1.gif").arg(QLatin1String(dither));
        Point p{QStringLiteral("ffmpeg"), QLatin1String(dither), {}};
        TimeTool(p.R, out, s, [&] {
          // The stream is split because palettegen consumes one copy while the other is drawn.
          // stats_mode=single with new=1 gives a palette for each frame, as the printed heading
          // says.
          return Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", sizeArg, "-framerate", "20/3", "-i", s.Raw,
                                                "-lavfi",
                                                QStringLiteral("split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=%1").arg(QLatin1String(dither)),
                                                "-loop", "0", "-f", "gif", out});
        });
        if (p.R.Bytes >= 0) {
          points.push_back(p);
          show(p);
        }
      }
    QStringList pngs;
    // ffmpeg numbers its picture files from 1, so the names run from f001.png to f050.png.
    for (int i = 1; i <= frames; ++i) pngs << s.Dir + QStringLiteral("/f%1.png").arg(i, 3, 10, QLatin1Char('0'));
    if (!gifski.isEmpty())
      for (const int q : {50, 70, 90, 100}) {
        const QString out = s.Dir + QStringLiteral("/gifski-q%1.gif").arg(q);
        Point p{QStringLiteral("gifski"), QStringLiteral("q%1").arg(q), {}};
        TimeTool(p.R, out, s, [&] {
          return Run(gifski, QStringList{"--quiet", "--quality", QString::number(q), "--fps", "6.6667", "--repeat", "0", "--width", QString::number(w),
                                         "--height", QString::number(h), "--output", out} +
                                 pngs);
        });
        if (p.R.Bytes >= 0) {
          points.push_back(p);
          show(p);
        }
      }

    // The goals: every other tool's point has one of ours with at least its SSIM at no more
    // than its size; the default at least ffmpeg's (Floyd-Steinberg) SSIM at no more than
    // 0.6 times its size and its CPU time.
    auto yes = [](bool b) { return b ? "met" : "MISSED"; };
    // From our points with at least the other's SSIM and at most its size, the smallest file is
    // reported. If the other has 4 MB at 0.950 and ours have 3 MB at 0.960 and 2 MB at 0.955, the
    // 2 MB one wins and prints as x0.50 with +0.0050.
    for (const Point& o : points) {
      if (o.Tool.startsWith(QLatin1String("ours")) || o.R.Bytes < 0) continue;
      const Point* best = nullptr;
      for (const Point& p : points)
        if (p.Tool.startsWith(QLatin1String("ours")) && p.R.SSIM >= o.R.SSIM && p.R.Bytes <= o.R.Bytes && (!best || p.R.Bytes < best->R.Bytes)) best = &p;
      if (best)
        std::printf("  %s %s: met by %s %s (x%.2f the size, SSIM +%.4f)\n", qPrintable(o.Tool), qPrintable(o.Setting), qPrintable(best->Tool),
                    qPrintable(best->Setting), double(best->R.Bytes) / double(o.R.Bytes), best->R.SSIM - o.R.SSIM);
      else
        std::printf("  %s %s: MISSED (no point of ours at SSIM >= %.4f and <= %.3f MB)\n", qPrintable(o.Tool), qPrintable(o.Setting), o.R.SSIM,
                    double(o.R.Bytes) / 1e6);
    }
    // These point into the vector, so points must not grow from here on.
    const Point* def = nullptr;
    const Point* ff = nullptr;
    for (const Point& p : points) {
      // The tool name is compared whole, so the variant with differences is not taken for the
      // default. If either point is absent, as ffmpeg's is in a run of ours alone, the line about
      // the default is not printed.
      if (p.Tool == QLatin1String("ours") && p.Setting == QStringLiteral("q%1").arg(TVLGIF::kDefaultQuality)) def = &p;
      if (p.Tool == QLatin1String("ffmpeg") && p.Setting == QLatin1String("floyd_steinberg")) ff = &p;
    }
    if (def && ff)
      std::printf("  default: SSIM >= ffmpeg %s (%+.4f), size <= 0.6 x ffmpeg %s (x%.2f), CPU <= ffmpeg %s (x%.2f)\n", yes(def->R.SSIM >= ff->R.SSIM),
                  def->R.SSIM - ff->R.SSIM, yes(def->R.Bytes <= 0.6 * double(ff->R.Bytes)), double(def->R.Bytes) / double(ff->R.Bytes),
                  yes(def->R.Cpu <= ff->R.Cpu), def->R.Cpu / ff->R.Cpu);
    std::fflush(stdout);

    // The curve: one data file per tool (MB, SSIM, setting), drawn by gnuplot.
    const QString stem = outDir + QStringLiteral("/%1-%2").arg(setIndex++, 2, 10, QLatin1Char('0')).arg(QString(s.Name).replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("_")));
    QStringList plots;
    for (const char* tool : {"ours", "ours-diff", "gifski", "ffmpeg"}) {
      // A tool without usable points still gets an empty file here, which also clears data of an
      // earlier run, but it is kept out of the plot.
      QFile dat(stem + QStringLiteral("-%1.dat").arg(QLatin1String(tool)));
      if (!dat.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) continue;
      int count = 0;
      for (const Point& p : points)
        if (p.Tool == QLatin1String(tool) && p.R.Bytes >= 0 && p.R.SSIM >= 0) {
          dat.write(QStringLiteral("%1 %2 %3\n").arg(double(p.R.Bytes) / 1e6, 0, 'f', 4).arg(p.R.SSIM, 0, 'f', 5).arg(p.Setting).toUtf8());
          ++count;
        }
      dat.close();
      if (count == 0) continue;
      // Our points follow the order of the quality list, so a line through them draws a curve; the
      // other tools get separate marks.
      const bool line = QLatin1String(tool).startsWith(QLatin1String("ours"));
      // Plots 1 - SSIM, so 0.98 becomes 0.02 and the log scale spreads out values close to 1. The
      // second part, with the empty file name, reads the same file again to write the setting
      // beside each point.
      plots << QStringLiteral("'%1' using 1:(1-$2) with %2 pt 7 ps 1.2 title '%3', '' using 1:(1-$2):3 with labels offset 0.6,0.6 font ',8' notitle")
                   .arg(dat.fileName(), QLatin1String(line ? "linespoints lw 2" : "points"), QLatin1String(tool));
    }
    if (gnuplot && !plots.isEmpty()) {
      QFile gp(stem + QStringLiteral(".gp"));
      if (gp.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        gp.write(QStringLiteral("set terminal pngcairo size 900,600\nset output '%1.png'\nset title '%2: size and SSIM (50 frames, %3 x %4)' noenhanced\n"
                                "set xlabel 'file size, MB'\nset ylabel '1 - mean SSIM (log scale; lower is better)'\nset logscale y\nset key top right\nset grid\nplot %5\n")
                     .arg(stem, s.Name)
                     .arg(w)
                     .arg(h)
                     .arg(plots.join(QStringLiteral(", ")))
                     .toUtf8());
        // Closing writes out the buffer; gnuplot is a separate process and reads the script from
        // disk.
        gp.close();
        if (!Run(QStringLiteral("gnuplot"), {gp.fileName()})) std::fprintf(stderr, "gnuplot failed on %s\n", qPrintable(gp.fileName()));
      }
    }
  }
  std::printf("Tables and pictures in %s\n", qPrintable(outDir));
  return 0;
}
