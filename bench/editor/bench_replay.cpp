// Replay of the four edit actions on 200 full-HD frames, frames per second for each,
// side by side with the ffmpeg command line doing the same work on the same number of
// frames (crop, nearest-neighbour scale, drawtext, overlay with opacity).
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include "editor/BatchReplay.h"

namespace {

// Measures how many full-HD frames a second the batch crop, resize, text and image functions get
// through, and prints the rate beside that of one ffmpeg process. main makes a fresh list of
// frames for a group of actions, Fps times a single batch call on the whole list, FfmpegFps times
// a whole process on generated frames, and Row prints the pair. Actions in one block share their
// list, so a later one starts from what the earlier one left there. A rate of -1 stands for no
// ffmpeg figure.
constexpr int kFrames = 200;
constexpr int kW = 1920, kH = 1080;

QImage Frame(int seed) {
  QImage img(kW, kH, QImage::Format_RGB888);
  for (int y = 0; y < kH; ++y) {
    uchar* l = img.scanLine(y);
    for (int x = 0; x < kW; ++x) {
      // The bytes wrap at 256: with seed 0 the pixel at x = 300 gets 44 in its first byte, and the
      // row y = 100 gets the same 44 in its second.
      l[3 * x] = uchar(x + seed);
      l[3 * x + 1] = uchar(y * 3);
      l[3 * x + 2] = uchar(x ^ y);
    }
  }
  return img;
}

TImageListFrames FreshFrames(int w = kW, int h = kH) {
  TImageListFrames f;
  const QImage base = w == kW && h == kH ? Frame(0) : Frame(0).copy(0, 0, w, h);
  f.Frames.reserve(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    QImage img = base.copy();  // each frame its own pixels, as in the strip
    // The first byte tells the frames apart, 0 to 199; it stays unique while kFrames is at most
    // 256.
    img.scanLine(0)[0] = uchar(i);
    f.Frames.push_back(img);
  }
  return f;
}

template <class F>
double Fps(F&& work) {
  QElapsedTimer t;
  t.start();
  work();
  const double s = double(t.nsecsElapsed()) / 1e9;
  return kFrames / s;
}

// ffmpeg on one thread, source frames generated in rgb24; -1 when it cannot run.
double FfmpegFps(const QString& ffmpeg, const QString& size, const QStringList& extraInputs, const QString& filter) {
  if (ffmpeg.isEmpty()) return -1;
  QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-threads"), QStringLiteral("1"), QStringLiteral("-filter_threads"), QStringLiteral("1"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                   QStringLiteral("testsrc2=s=%1:r=25,format=rgb24").arg(size)};
  args << extraInputs;
  // A second input needs -filter_complex, whose graph can name its inputs [0] and [1]; -vf takes
  // one stream in and gives one out.
  args << (extraInputs.isEmpty() ? QStringLiteral("-vf") : QStringLiteral("-filter_complex")) << filter;
  args << QStringLiteral("-frames:v") << QString::number(kFrames) << QStringLiteral("-f") << QStringLiteral("null")
       << QStringLiteral("-");
  QProcess p;
  QElapsedTimer t;
  // The clock starts before the process does, so ffmpeg's start-up and the making of its source
  // frames count in its rate.
  t.start();
  p.start(ffmpeg, args);
  if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
    return -1;
  }
  return kFrames / (double(t.nsecsElapsed()) / 1e9);
}

void Row(const char* name, double ours, double theirs) {
  if (theirs > 0)
    std::printf("%-28s %9.1f fps   ffmpeg %9.1f fps   ratio %5.2f\n", name, ours, theirs, ours / theirs);
  else
    std::printf("%-28s %9.1f fps   ffmpeg       n/a\n", name, ours);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // The platform plugin is chosen when QGuiApplication is constructed, so this has to come first.
  // A value already set in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
  QTemporaryDir tmp;
  const QString logo = tmp.path() + QStringLiteral("/logo.png");
  {
    QImage l(400, 200, QImage::Format_RGB32);
    l.fill(qRgb(240, 240, 40));
    QPainter p(&l);
    p.fillRect(40, 40, 320, 120, QColor(20, 60, 200));
    // The painter must let go of the image before it is saved.
    p.end();
    l.save(logo);
  }
  const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");

  std::printf("Replay on %d frames of %d x %d (24-bit), one thread\n", kFrames, kW, kH);
  // The null filter passes frames through, so this is the ceiling that generating the source puts
  // on the ffmpeg rates below.
  const double base = FfmpegFps(ffmpeg, QStringLiteral("1920x1080"), {}, QStringLiteral("null"));
  if (base > 0) std::printf("(ffmpeg's source alone, generating the frames: %.1f fps)\n", base);

  {
    TImageListFrames f = FreshFrames();
    Row("Crop 1600x900 at (160,90)", Fps([&] { DoBatchCrop(f, TCropParam{160, 90, 1600, 900}); }),
        FfmpegFps(ffmpeg, QStringLiteral("1920x1080"), {}, QStringLiteral("crop=1600:900:160:90")));
    // Takes the list as the crop left it, hence the 1600x900 source on the ffmpeg side; swapping
    // the two rows would change what is measured.
    Row("Resize 1600x900 -> 1920x1080", Fps([&] { DoBatchResize(f, kW, kH); }),
        FfmpegFps(ffmpeg, QStringLiteral("1600x900"), {}, QStringLiteral("scale=1920:1080:flags=neighbor")));
  }
  {
    TImageListFrames f = FreshFrames();
    TTextWMParams p;  // "Sample Text", 16 pt, red at 180, centred
    p.FontName = QStringLiteral("DejaVu Sans");
    Row("Text, centred", Fps([&] { DoBatchTextWM(f, p); }),
        FfmpegFps(ffmpeg, QStringLiteral("1920x1080"), {},
                  QStringLiteral("drawtext=fontfile=%1:text='Sample Text':fontsize=21:fontcolor=red@0.706:"
                                 "x=(w-tw)/2:y=(h-th)/2").arg(font)));
    // The same list goes in again, now with tiling on and the position flags cleared; -1 leaves
    // the ffmpeg column at n/a.
    p.Tile = true;
    p.Pos.fill(false);
    Row("Text, tiled", Fps([&] { DoBatchTextWM(f, p); }), -1);
  }
  {
    TImageListFrames f = FreshFrames();
    // Alpha 128 of 255 is 0.502, the factor given to ffmpeg's colorchannelmixer.
    Row("Image 400x200 at alpha 128", Fps([&] { DoBatchImgWM(f, 100, 100, 400, 200, 128, logo); }),
        FfmpegFps(ffmpeg, QStringLiteral("1920x1080"), {QStringLiteral("-i"), logo},
                  QStringLiteral("[1]format=rgba,colorchannelmixer=aa=0.502[w];[0][w]overlay=100:100:format=rgb")));
  }
  return 0;
}
