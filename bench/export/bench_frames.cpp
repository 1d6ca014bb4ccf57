// Frame file export and contact sheet, against ffmpeg and ImageMagick on the same frames.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/kcp_common.h"
#include "export/frame_codecs.h"
#include "export/frame_export.h"
#include "strip/sheet_layout.h"

namespace {
constexpr int W = 1920, H = 1080;

double runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  QElapsedTimer t;
  t.start();
  p.start(program, args);
  if (!p.waitForStarted(30000) || !p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return -1;
  }
  return double(t.nsecsElapsed()) / 1e9;
}

qint64 folderBytes(const QString& dir) {
  qint64 n = 0;
  for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files)) n += f.size();
  return n;
}

void row(const char* what, double ours, double theirs, const char* unit, bool higherIsBetter) {
  const double ratio = higherIsBetter ? ours / theirs : theirs / ours;
  std::printf("%-34s %10.2f %10.2f  %-5s  x%.2f\n", what, ours, theirs, unit, ratio);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int n = 200, imFrames = 20;
  QString work;
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString a = argv[i];
    if (a == "--frames") n = atoi(argv[i + 1]);
    else if (a == "--im-frames") imFrames = atoi(argv[i + 1]);
    else if (a == "--work") work = argv[i + 1];
  }
  imFrames = std::min(imFrames, n);
  QTemporaryDir tmp;
  if (work.isEmpty()) work = tmp.path();
  QDir().mkpath(work);
  const QString raw = work + "/frames.rgb";

  // The frames: ffmpeg's moving test pattern as raw RGB24, then into memory.
  std::printf("making %d frames of %dx%d ...\n", n, W, H);
  if (runTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                         QString("testsrc2=size=%1x%2:rate=25").arg(W).arg(H), "-frames:v",
                         QString::number(n), "-pix_fmt", "rgb24", "-f", "rawvideo", raw}) < 0)
    return 1;
  QList<QImage> frames;
  {
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    for (int i = 0; i < n; ++i) {
      QImage img(W, H, QImage::Format_RGB888);
      for (int y = 0; y < H; ++y) f.read(reinterpret_cast<char*>(img.scanLine(y)), W * 3);
      frames << img;
    }
  }
  const QString bmpDir = work + "/bmp";
  QDir().mkpath(bmpDir);
  for (int i = 0; i < std::max(imFrames, 16); ++i)
    WriteFileData(bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0')), EncodeBmp(frames[i]));

  const auto ours = [&](TFrameFileFormat fmt, int threads, const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QElapsedTimer t;
    t.start();
    ExportFrameFiles({frames, dir, "frame-", 1, fmt, 90}, {}, {}, threads);
    return n / (double(t.nsecsElapsed()) / 1e9);
  };
  const auto ffmpeg = [&](const QStringList& codecArgs, const QString& pattern, const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QStringList args = {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QString("%1x%2").arg(W).arg(H),
                        "-i", raw, "-frames:v", QString::number(n)};
    args << codecArgs << dir + "/" + pattern;
    const double s = runTool("ffmpeg", args);
    return s > 0 ? n / s : 0.0;
  };
  const auto mogrify = [&](const QStringList& fmtArgs, const QString& dir) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QStringList args = {"-path", dir};
    args << fmtArgs;
    for (int i = 0; i < imFrames; ++i) args << bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0'));
    const double s = runTool("mogrify", args);
    return s > 0 ? imFrames / s : 0.0;
  };

  std::printf("cores: %d\n\n", QThread::idealThreadCount());
  std::printf("%-34s %10s %10s  %-5s  %s\n", "", "ours", "other", "unit", "ours vs other");

  const double jpg = ours(TFrameFileFormat::Jpg, 0, work + "/ours-jpg");
  const double jpg1 = ours(TFrameFileFormat::Jpg, 1, work + "/ours-jpg1");
  const double ffJpg = ffmpeg({"-c:v", "mjpeg", "-q:v", "2"}, "frame-%03d.jpg", work + "/ff-jpg");
  const double imJpg = mogrify({"-format", "jpg", "-quality", "90"}, work + "/im-jpg");
  row("JPEG q90 vs ffmpeg -q:v 2", jpg, ffJpg, "fps", true);
  row("JPEG q90, one core, vs ffmpeg", jpg1, ffJpg, "fps", true);
  row("JPEG q90 vs ImageMagick q90", jpg, imJpg, "fps", true);
  std::printf("  mean file size: ours %.0f KB, ffmpeg %.0f KB\n", folderBytes(work + "/ours-jpg") / 1024.0 / n,
              folderBytes(work + "/ff-jpg") / 1024.0 / n);

  const double png = ours(TFrameFileFormat::Png, 0, work + "/ours-png");
  const double png1 = ours(TFrameFileFormat::Png, 1, work + "/ours-png1");
  const double ffPng = ffmpeg({"-c:v", "png"}, "frame-%03d.png", work + "/ff-png");
  const double imPng = mogrify({"-format", "png"}, work + "/im-png");
  row("PNG vs ffmpeg", png, ffPng, "fps", true);
  row("PNG, one core, vs ffmpeg", png1, ffPng, "fps", true);
  row("PNG vs ImageMagick", png, imPng, "fps", true);
  std::printf("  mean file size: ours %.0f KB, ffmpeg %.0f KB\n", folderBytes(work + "/ours-png") / 1024.0 / n,
              folderBytes(work + "/ff-png") / 1024.0 / n);

  // The contact sheet: 16 frames, 4 x 4, 600 wide, margin 5, written as JPEG quality 90.
  std::vector<double> times;
  const QList<QImage> sixteen = frames.mid(0, 16);
  for (int r = 0; r < 9; ++r) {
    QElapsedTimer t;
    t.start();
    SaveContactSheet(sixteen, 4, 4, 600, 5, W, H, work + "/sheet.jpg", TSheetFormat::Jpeg);
    times.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  QStringList margs;
  for (int i = 0; i < 16; ++i) margs << bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0'));
  margs << "-tile" << "4x4" << "-geometry" << "143x80+5+5" << "-filter" << "point" << "-quality" << "90" << work + "/montage.jpg";
  std::vector<double> mt;
  for (int r = 0; r < 3; ++r) mt.push_back(runTool("montage", margs) * 1000);
  std::sort(mt.begin(), mt.end());
  row("4x4 sheet 600 wide vs montage", times[times.size() / 2], mt[1], "ms", false);
  return 0;
}
