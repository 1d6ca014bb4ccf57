// Animated GIF: our builder side by side with the ffmpeg command line and ImageMagick.
// For each frame size: 50 frames made by ffmpeg's test sources, turned into a GIF with a
// delay of 150 ms, per-frame palettes and Floyd-Steinberg dithering by each of the three;
// printed are the time, the file size and the mean SSIM against the source frames
// (measured by ffmpeg's ssim filter).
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
  std::printf("  %-14s %7.2f s (cpu %6.2f s)  %7.2f MB  SSIM %.4f   time x%.2f  cpu x%.2f  size x%.2f of ffmpeg\n", name, r.Seconds, r.Cpu,
              double(r.Bytes) / 1e6, r.SSIM, ref.Seconds > 0 ? r.Seconds / ref.Seconds : 0.0, ref.Cpu > 0 ? r.Cpu / ref.Cpu : 0.0,
              ref.Bytes > 0 ? double(r.Bytes) / double(ref.Bytes) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int frames = 50;
  const QString source = qEnvironmentVariable("KC_BENCH_GIF_SOURCE", QStringLiteral("mandelbrot"));
  const bool withMagick = !qEnvironmentVariableIsSet("KC_BENCH_NO_MAGICK");
  QTemporaryDir tmp;
  // The second row: the builder with other colour settings (by default full-strength
  // diffusion without the LZW-aware pass).
  const float tolerance = qEnvironmentVariableIsSet("KC_BENCH_GIF_TOLERANCE") ? qEnvironmentVariable("KC_BENCH_GIF_TOLERANCE").toFloat() : 0.f;
  const float dither = qEnvironmentVariableIsSet("KC_BENCH_GIF_DITHER") ? qEnvironmentVariable("KC_BENCH_GIF_DITHER").toFloat() : 1.f;
  std::printf("Animated GIF, %d frames, delay 150 ms, per-frame palettes, Floyd-Steinberg; source: ffmpeg lavfi %s\n", frames,
              qPrintable(source));
  std::vector<QSize> sizes{QSize(640, 360), QSize(960, 540)};
  if (qEnvironmentVariableIsSet("KC_BENCH_GIF_SMALL_ONLY")) sizes.pop_back();
  for (const QSize size : sizes) {
    const int w = size.width(), h = size.height();
    const QString dir = tmp.path() + QStringLiteral("/%1x%2").arg(w).arg(h);
    QDir().mkpath(dir);
    const QString raw = dir + QStringLiteral("/frames.rgb");
    const QString lavfi = QStringLiteral("%1=size=%2x%3:rate=25").arg(source).arg(w).arg(h);
    if (!Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", lavfi, "-frames:v", QString::number(frames), "-f", "rawvideo",
                                        "-pix_fmt", "rgb24", raw}) ||
        !Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                                        "-i", raw, dir + QStringLiteral("/f%03d.png")})) {
      std::fprintf(stderr, "ffmpeg could not make the source frames\n");
      return 1;
    }
    std::vector<QImage> images;
    {
      QFile f(raw);
      if (!f.open(QIODevice::ReadOnly)) return 1;
      for (int i = 0; i < frames; ++i) {
        QImage img(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y) f.read(reinterpret_cast<char*>(img.scanLine(y)), qint64(w) * 3);
        images.push_back(img);
      }
    }

    Result ours, lossy, ff, im;
    for (Result* r : {&ours, &lossy}) {
      const QString out = dir + (r == &ours ? QStringLiteral("/kinoclip.gif") : QStringLiteral("/kinoclip-lzw.gif"));
      QElapsedTimer t;
      const double cpu0 = CpuSeconds(RUSAGE_SELF);
      t.start();
      TVLGIF gif;
      gif.Loops = 0;
      gif.Delay = 150;
      gif.GIFWidth = w;
      gif.GIFHeight = h;
      gif.GIFFileName = out;
      if (r == &lossy) {  // the first row keeps the builder's defaults
        gif.Tolerance = tolerance;
        gif.DitherLevel = dither;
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
      r->SSIM = MeanSSIM(out, raw, w, h);
    }
    {
      const QString out = dir + QStringLiteral("/ffmpeg.gif");
      QElapsedTimer t;
      const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
      t.start();
      Run(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QStringLiteral("%1x%2").arg(w).arg(h),
                                     "-framerate", "20/3", "-i", raw, "-lavfi",
                                     "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg",
                                     "-loop", "0", "-f", "gif", out});
      ff.Seconds = double(t.nsecsElapsed()) / 1e9;
      ff.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
      ff.Bytes = QFileInfo(out).size();
      ff.SSIM = MeanSSIM(out, raw, w, h);
    }
    if (withMagick) {
      const QString out = dir + QStringLiteral("/magick.gif");
      QStringList args{"-delay", "15", "-loop", "0"};
      for (int i = 1; i <= frames; ++i) args << dir + QStringLiteral("/f%1.png").arg(i, 3, 10, QLatin1Char('0'));
      args << "-dither" << "FloydSteinberg" << "-colors" << "256" << out;
      QElapsedTimer t;
      const double cpu0 = CpuSeconds(RUSAGE_CHILDREN);
      t.start();
      Run(QStringLiteral("convert"), args);
      im.Seconds = double(t.nsecsElapsed()) / 1e9;
      im.Cpu = CpuSeconds(RUSAGE_CHILDREN) - cpu0;
      im.Bytes = QFileInfo(out).size();
      im.SSIM = MeanSSIM(out, raw, w, h);
    }
    std::printf("%d frames of %d x %d:\n", frames, w, h);
    Print("Kinoclip", ours, ff);
    char name[64];
    std::snprintf(name, sizeof name, "tol %g dith %g", double(tolerance), double(dither));
    Print(name, lossy, ff);
    Print("ffmpeg", ff, ff);
    if (withMagick) Print("ImageMagick", im, ff);
    std::fflush(stdout);
  }
  return 0;
}
