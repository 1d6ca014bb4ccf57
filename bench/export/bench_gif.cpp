// Animated GIF: our builder side by side with the ffmpeg command line, gifski and
// ImageMagick. For each set of 50 frames (made by ffmpeg's test sources, or taken from the
// real clips of Debian's opencv-doc package at 640 x 360): an animated GIF with a delay of
// 150 ms and per-frame palettes from each; printed are the time, the CPU time, the file
// size and the mean SSIM against the source frames (measured by ffmpeg's ssim filter).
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
#include <cstdio>
#include <sys/resource.h>
#include <vector>

#include "app/kcp_common.h"
#include "export/VLGIFForm.h"

namespace {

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
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Result {
  double Cpu = -1;
  double Seconds = -1;
  qint64 Bytes = -1;
  double SSIM = -1;
};

double MeanSSIM(const QString& gif, const QString& raw, int w, int h) {
  QByteArray err;
  if (!Run(QStringLiteral("ffmpeg"), {"-hide_banner", "-i", gif, "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                                      "-framerate", "20/3", "-i", raw, "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-"},
           &err))
    return -1;
  const auto m = QRegularExpression(QStringLiteral("SSIM .*All:([0-9.]+)")).match(QString::fromUtf8(err));
  return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void Print(const char* name, const Result& r, const Result& ref) {
  if (r.Bytes < 0) {
    std::printf("  %-22s (not run)\n", name);
    return;
  }
  std::printf("  %-22s %7.2f s (cpu %6.2f s)  %7.2f MB  SSIM %.4f   time x%.2f  cpu x%.2f  size x%.2f of ffmpeg\n", name, r.Seconds, r.Cpu,
              double(r.Bytes) / 1e6, r.SSIM, ref.Seconds > 0 ? r.Seconds / ref.Seconds : 0.0, ref.Cpu > 0 ? r.Cpu / ref.Cpu : 0.0,
              ref.Bytes > 0 ? double(r.Bytes) / double(ref.Bytes) : 0.0);
}


// One set of source frames: raw RGB24 and numbered PNGs in dir.
struct FrameSet {
  QString Name, Dir, Raw;
  int W = 0, H = 0;
};

QString ToolOutput(const QString& script, const QString& arg) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(script, {arg});
  if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitCode() != 0) return QString();
  const QStringList lines = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Times one external tool run; its CPU time is that of the finished child processes.
template <class F>
void TimeTool(Result& r, const QString& out, const FrameSet& s, F run) {
  QElapsedTimer t;
  const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
  t.start();
  if (!run()) {
    std::fprintf(stderr, "%s failed\n", qPrintable(out));
    return;
  }
  r.Seconds = double(t.nsecsElapsed()) / 1e9;
  r.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
  r.Bytes = QFileInfo(out).size();
  r.SSIM = MeanSSIM(out, s.Raw, s.W, s.H);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int frames = 50;
  const QString source = qEnvironmentVariable("KC_BENCH_GIF_SOURCE", QStringLiteral("mandelbrot"));
  const bool withMagick = qEnvironmentVariableIsSet("KC_BENCH_MAGICK");
  const QString onlyClip = qEnvironmentVariable("KC_BENCH_GIF_CLIP");
  QTemporaryDir tmp;
  // The row of other colour settings (by default full-strength diffusion alone, without
  // the LZW-aware pass: the fidelity the rate control aims at).
  const float tolerance = qEnvironmentVariableIsSet("KC_BENCH_GIF_TOLERANCE") ? qEnvironmentVariable("KC_BENCH_GIF_TOLERANCE").toFloat() : 0.f;
  const float dither = qEnvironmentVariableIsSet("KC_BENCH_GIF_DITHER") ? qEnvironmentVariable("KC_BENCH_GIF_DITHER").toFloat() : 1.f;
  std::printf("Animated GIF, %d frames, delay 150 ms, per-frame palettes\n", frames);

  QString gifski;
  if (!qEnvironmentVariableIsSet("KC_BENCH_NO_GIFSKI")) {
    gifski = ToolOutput(QStringLiteral(KC_SOURCE_DIR "/bench/export/gifski.sh"), QStringLiteral(KC_BINARY_DIR "/npm"));
    if (gifski.isEmpty()) std::fprintf(stderr, "gifski could not be installed with npm: its rows are left out\n");
  }

  // The sets: the fractal at two sizes, then 50 frames of each real clip at 640 x 360.
  std::vector<FrameSet> sets;
  auto prepare = [&](const QString& name, int w, int h, const QStringList& input) {
    FrameSet s{name, tmp.path() + QLatin1Char('/') + QString::number(sets.size()), QString(), w, h};
    QDir().mkpath(s.Dir);
    s.Raw = s.Dir + QStringLiteral("/frames.rgb");
    QStringList args{"-v", "error", "-y"};
    args << input << "-an" << "-frames:v" << QString::number(frames) << "-vf" << QStringLiteral("scale=%1:%2").arg(w).arg(h) << "-f"
         << "rawvideo" << "-pix_fmt" << "rgb24" << s.Raw;
    if (!Run(QStringLiteral("ffmpeg"), args) || QFileInfo(s.Raw).size() != qint64(frames) * w * h * 3 ||
        !Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h), "-i",
                                        s.Raw, s.Dir + QStringLiteral("/f%03d.png")})) {
      std::fprintf(stderr, "ffmpeg could not make %d frames of %s\n", frames, qPrintable(name));
      return;
    }
    sets.push_back(s);
  };
  if (onlyClip.isEmpty() || source.contains(onlyClip)) {
    std::vector<QSize> sizes{QSize(640, 360), QSize(960, 540)};
    if (qEnvironmentVariableIsSet("KC_BENCH_GIF_SMALL_ONLY")) sizes.pop_back();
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

  for (const FrameSet& s : sets) {
    const int w = s.W, h = s.H;
    std::vector<QImage> images;
    {
      QFile f(s.Raw);
      if (!f.open(QIODevice::ReadOnly)) return 1;
      for (int i = 0; i < frames; ++i) {
        QImage img(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) f.read(reinterpret_cast<char*>(img.scanLine(y)), qint64(w) * 3);
        images.push_back(img);
      }
    }

    Result ours, diffs, other, ff, ski, im;
    const bool otherOnly = qEnvironmentVariableIsSet("KC_BENCH_GIF_OTHER_ONLY");
    for (Result* r : {&ours, &diffs, &other}) {
      if (otherOnly && r != &other) continue;
      const QString out = s.Dir + (r == &ours ? QStringLiteral("/kinoclip.gif") : r == &diffs ? QStringLiteral("/kinoclip-diff.gif") : QStringLiteral("/kinoclip-other.gif"));
      QElapsedTimer t;
      const double cpu0 = CpuSeconds(RUSAGE_SELF);
      t.start();
      TVLGIF gif;
      gif.Loops = 0;
      gif.Delay = 150;
      gif.GIFWidth = w;
      gif.GIFHeight = h;
      gif.GIFFileName = out;
      gif.FrameDifferences = r == &diffs;
      if (r == &other) {  // the first two rows keep the builder's defaults
        gif.Tolerance = tolerance;
        gif.DitherLevel = dither;
        if (qEnvironmentVariableIsSet("KC_BENCH_GIF_MARGIN")) gif.FidelityMargin = qEnvironmentVariable("KC_BENCH_GIF_MARGIN").toFloat();
        gif.FrameDifferences = qEnvironmentVariableIsSet("KC_BENCH_GIF_OTHER_DIFFS");
        if (qEnvironmentVariableIsSet("KC_BENCH_GIF_SPEED")) gif.QuantizerSpeed = gif.DifferencesQuantizerSpeed = qEnvironmentVariable("KC_BENCH_GIF_SPEED").toInt();
        if (qEnvironmentVariableIsSet("KC_BENCH_GIF_CHANGE")) gif.ChangeThreshold = qEnvironmentVariable("KC_BENCH_GIF_CHANGE").toFloat();
      }
      if (qEnvironmentVariableIsSet("KC_BENCH_GIF_WORKERS")) gif.Workers = qEnvironmentVariable("KC_BENCH_GIF_WORKERS").toInt();
      for (const QImage& img : images) gif.AddFrame(img);
      const qint64 beforeSave = t.nsecsElapsed();
      gif.SaveToDisk();
      if (qEnvironmentVariableIsSet("KC_BENCH_GIF_VERBOSE"))
        std::printf("  (frames added in %.2f s, SaveToDisk %.2f s)\n", double(beforeSave) / 1e9, double(t.nsecsElapsed() - beforeSave) / 1e9);
      r->Seconds = double(t.nsecsElapsed()) / 1e9;
      r->Cpu = CpuSeconds(RUSAGE_SELF) - cpu0;
      r->Bytes = QFileInfo(out).size();
      r->SSIM = MeanSSIM(out, s.Raw, w, h);
    }
    const QString sizeArg = QStringLiteral("%1x%2").arg(w).arg(h);
    if (!otherOnly)
      TimeTool(ff, s.Dir + QStringLiteral("/ffmpeg.gif"), s, [&] {
      return Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", sizeArg, "-framerate", "20/3", "-i", s.Raw,
                                            "-lavfi", "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg",
                                            "-loop", "0", "-f", "gif", s.Dir + QStringLiteral("/ffmpeg.gif")});
    });
    QStringList pngs;
    for (int i = 1; i <= frames; ++i) pngs << s.Dir + QStringLiteral("/f%1.png").arg(i, 3, 10, QLatin1Char('0'));
    if (!gifski.isEmpty() && !otherOnly)
      TimeTool(ski, s.Dir + QStringLiteral("/gifski.gif"), s, [&] {
        return Run(gifski, QStringList{"--quiet", "--quality", "100", "--fps", "6.6667", "--repeat", "0", "--width", QString::number(w), "--height",
                                       QString::number(h), "--output", s.Dir + QStringLiteral("/gifski.gif")} +
                               pngs);
      });
    if (withMagick)
      TimeTool(im, s.Dir + QStringLiteral("/magick.gif"), s, [&] {
        return Run(QStringLiteral("convert"), QStringList{"-delay", "15", "-loop", "0"} + pngs +
                                                  QStringList{"-dither", "FloydSteinberg", "-colors", "256", s.Dir + QStringLiteral("/magick.gif")});
      });
    std::printf("%s, %d frames of %d x %d:\n", qPrintable(s.Name), frames, w, h);
    Print("Kinoclip", ours, ff);
    Print("Kinoclip frame diffs", diffs, ff);
    char name[64];
    std::snprintf(name, sizeof name, "tol %g dith %g", double(tolerance), double(dither));
    Print(name, other, ff);
    Print("ffmpeg", ff, ff);
    if (!gifski.isEmpty()) Print("gifski q100", ski, ff);
    if (withMagick) Print("ImageMagick", im, ff);
    auto yes = [](bool b) { return b ? "met" : "MISSED"; };
    std::printf("  goals: SSIM >= ffmpeg %s, size <= 0.6 x ffmpeg %s (x%.2f), faster than ffmpeg %s", yes(ours.SSIM >= ff.SSIM),
                yes(ours.Bytes <= 0.6 * double(ff.Bytes)), double(ours.Bytes) / double(ff.Bytes), yes(ours.Seconds < ff.Seconds));
    if (!gifski.isEmpty() && ski.Bytes > 0)
      std::printf("; frame diffs vs gifski q100: smaller %s (x%.2f), SSIM at least as high %s", yes(diffs.Bytes < ski.Bytes),
                  double(diffs.Bytes) / double(ski.Bytes), yes(diffs.SSIM >= ski.SSIM));
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
