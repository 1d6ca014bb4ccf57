// Frame file export and contact sheet, against ffmpeg and ImageMagick on the same frames.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "image/frame_codecs.h"
#include "export/frame_export.h"
#include "export/sheet_layout.h"

namespace {
// Times the export of frames as JPEG and PNG files and the making of a contact sheet, beside
// ffmpeg and ImageMagick on the same pictures. main has ffmpeg write the frames once as raw RGB24,
// loads them into memory for our code and saves some as BMP for ImageMagick. The lambdas then wrap
// each contender in best, which returns a TCost, and row turns two costs into rates and ratios.
// Our work runs inside this process and the tools run as children, so the processor time is read
// from RUSAGE_SELF or RUSAGE_CHILDREN to match.
constexpr int W = 1920, H = 1080;

// Wall-clock seconds and processor seconds (all threads, user + system) of one run.
struct TCost {
  double Wall = 0;
  double Cpu = 0;
};
// The counters only grow, so a caller takes the difference of two readings. RUSAGE_CHILDREN counts
// a child once it has ended and been waited for, which runTool sees to before it returns.
double cpuOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
// The better of `runs` runs of f (by wall time): the machine is shared, and the other
// programs on it slow single runs down at random.
template <typename F>
TCost best(int runs, int who, F f) {
  // Starts so high that the first finished run replaces it.
  TCost b{1e30, 1e30};
  for (int r = 0; r < runs; ++r) {
    const double c0 = cpuOf(who);
    QElapsedTimer t;
    t.start();
    // A failed run ends the series at once with a zero cost, and runs done before it are dropped.
    if (!f()) return {0, 0};
    const TCost c{double(t.nsecsElapsed()) / 1e9, cpuOf(who) - c0};
    // Both figures come from the same run, the fastest by the clock; its processor time need not
    // be the least seen.
    if (c.Wall < b.Wall) b = c;
  }
  return b;
}

bool runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
  p.start(program, args);
  // There is no time limit on the tool itself, since long clips may take minutes; only the start
  // is limited, to 30 seconds.
  if (!p.waitForStarted(30000) || !p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return false;
  }
  return true;
}

qint64 folderBytes(const QString& dir) {
  qint64 n = 0;
  for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files)) n += f.size();
  return n;
}

// Frames per second by the wall clock and processor milliseconds per frame.
void row(const char* what, TCost ours, int oursN, TCost theirs, int theirsN) {
  // The frame counts come in separately because ImageMagick gets fewer frames. With 200 of ours in
  // 2 s against 20 of theirs in 0.4 s the rates are 100 and 50 fps, printed as x2.00. Both ratios
  // are turned so that above 1 favours ours: fps is ours over theirs, processor time theirs over
  // ours.
  const double fo = oursN / ours.Wall, ft = theirsN / theirs.Wall;
  const double co = ours.Cpu * 1000 / oursN, ct = theirs.Cpu * 1000 / theirsN;
  std::printf("%-32s %8.2f %8.2f  x%-6.2f %8.1f %8.1f  x%.2f\n", what, fo, ft, fo / ft, co, ct, ct / co);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int n = 200, imFrames = 20;
  QString work, clip;
  // Options come as name and value pairs; a last name without its value is ignored, and so is an
  // unknown pair.
  for (int i = 1; i + 1 < argc; i += 2) {
    const QString a = argv[i];
    if (a == "--frames") n = atoi(argv[i + 1]);
    else if (a == "--im-frames") imFrames = atoi(argv[i + 1]);
    else if (a == "--work") work = argv[i + 1];
    else if (a == "--clip") clip = argv[i + 1];
  }
  n = std::max(n, 16);  // the sheet takes 16
  imFrames = std::min(imFrames, n);
  QTemporaryDir tmp;
  if (work.isEmpty()) work = tmp.path();
  QDir().mkpath(work);
  const QString raw = work + "/frames.rgb";

  // The frames: ffmpeg's moving test pattern (or the clip's first frames scaled to the
  // same size) as raw RGB24, then into memory.
  std::printf("making %d frames of %dx%d from %s ...\n", n, W, H, clip.isEmpty() ? "testsrc2" : qPrintable(clip));
  QStringList source = {"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2:rate=25").arg(W).arg(H)};
  if (!clip.isEmpty()) source = {"-i", clip, "-an", "-vf", QString("scale=%1:%2").arg(W).arg(H)};
  if (!runTool("ffmpeg", QStringList{"-v", "error", "-y"} + source +
                             QStringList{"-frames:v", QString::number(n), "-pix_fmt", "rgb24", "-f", "rawvideo", raw}))
    return 1;
  // A frame takes 1920 x 1080 x 3 = 6,220,800 bytes, and the division drops an incomplete last
  // frame. A clip may be shorter than asked, in which case n shrinks to what is there, down to the
  // 16 the sheet needs.
  const int got = int(QFileInfo(raw).size() / (qint64(W) * H * 3));
  if (got < n) {
    std::printf("the source has only %d frames\n", got);
    if (got < 16) return 1;
    n = got;
    imFrames = std::min(imFrames, n);
  }
  QList<QImage> frames;
  {
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly)) return 1;
    for (int i = 0; i < n; ++i) {
      QImage img(W, H, QImage::Format_RGB888);
      // Read row by row because QImage may pad its rows, while the raw file has none.
      for (int y = 0; y < H; ++y) f.read(reinterpret_cast<char*>(img.scanLine(y)), W * 3);
      frames << img;
    }
  }
  const QString bmpDir = work + "/bmp";
  QDir().mkpath(bmpDir);
  // mogrify reads the first imFrames of these and montage the first 16, so the larger count is
  // written; n is at least 16, which keeps the index in range.
  for (int i = 0; i < std::max(imFrames, 16); ++i)
    WriteFileData(bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0')), EncodeBmp(frames[i]));

  const auto clean = [](const QString& dir) {
    // Deletes everything under dir, so pass only output folders of this benchmark. Without it,
    // files of an earlier run in the same work folder could be counted by folderBytes.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
  };
  const auto ours = [&](TFrameFileFormat fmt, int threads, const QString& dir) {
    return best(2, RUSAGE_SELF, [&] {
      // Emptying the folder is inside the timed call, here and for both tools alike.
      clean(dir);
      ExportFrameFiles({frames, dir, "frame-", 1, fmt, 90, false, {}, false, {}}, {}, {}, threads);
      return true;
    });
  };
  const auto ffmpeg = [&](const QStringList& codecArgs, const QString& pattern, const QString& dir) {
    QStringList args = {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", QString("%1x%2").arg(W).arg(H),
                        "-i", raw, "-frames:v", QString::number(n)};
    args << codecArgs << dir + "/" + pattern;
    // The tool's time includes its start and the reading of the raw file, whereas our frames are
    // already in memory.
    return best(2, RUSAGE_CHILDREN, [&] {
      clean(dir);
      return runTool("ffmpeg", args);
    });
  };
  const auto mogrify = [&](const QStringList& fmtArgs, const QString& dir) {
    // With -path the results go to dir and not beside the BMP files.
    QStringList args = {"-path", dir};
    args << fmtArgs;
    for (int i = 0; i < imFrames; ++i) args << bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0'));
    return best(1, RUSAGE_CHILDREN, [&] {
      clean(dir);
      return runTool("mogrify", args);
    });
  };

  std::printf("cores: %d; best of 2 runs (ImageMagick: 1 run on %d frames)\n\n", QThread::idealThreadCount(), imFrames);
  std::printf("%-32s %8s %8s  %-7s %8s %8s  %s\n", "", "ours", "other", "", "ours", "other", "");
  std::printf("%-32s %8s %8s  %-7s %8s %8s  %s\n", "", "fps", "fps", "ratio", "cpu ms", "cpu ms", "ratio");

  // The output folders stay filled after the last run, which is what the mean file sizes further
  // down are taken from.
  const TCost jpg = ours(TFrameFileFormat::Jpg, 0, work + "/ours-jpg");
  const TCost jpg1 = ours(TFrameFileFormat::Jpg, 1, work + "/ours-jpg1");
  const TCost ffJpg = ffmpeg({"-c:v", "mjpeg", "-q:v", "2"}, "frame-%03d.jpg", work + "/ff-jpg");
  const TCost imJpg = mogrify({"-format", "jpg", "-quality", "90"}, work + "/im-jpg");
  row("JPEG q90 vs ffmpeg -q:v 2", jpg, n, ffJpg, n);
  row("JPEG q90 one thread vs ffmpeg", jpg1, n, ffJpg, n);
  row("JPEG q90 vs ImageMagick q90", jpg, n, imJpg, imFrames);
  std::printf("  mean file size: ours %.0f KB, ffmpeg %.0f KB\n", folderBytes(work + "/ours-jpg") / 1024.0 / n,
              folderBytes(work + "/ff-jpg") / 1024.0 / n);

  const TCost png = ours(TFrameFileFormat::Png, 0, work + "/ours-png");
  const TCost png1 = ours(TFrameFileFormat::Png, 1, work + "/ours-png1");
  const TCost ffPng = ffmpeg({"-c:v", "png"}, "frame-%03d.png", work + "/ff-png");
  const TCost imPng = mogrify({"-format", "png"}, work + "/im-png");
  row("PNG vs ffmpeg", png, n, ffPng, n);
  row("PNG one thread vs ffmpeg", png1, n, ffPng, n);
  row("PNG vs ImageMagick", png, n, imPng, imFrames);
  std::printf("  mean file size: ours %.0f KB, ffmpeg %.0f KB\n", folderBytes(work + "/ours-png") / 1024.0 / n,
              folderBytes(work + "/ff-png") / 1024.0 / n);

  // The contact sheet: 16 frames, 4 x 4, 600 wide, margin 5, written as JPEG quality 90
  // (figures per sheet: sheets per second and processor milliseconds).
  const QList<QImage> sixteen = frames.mid(0, 16);
  const TCost sheet = best(9, RUSAGE_SELF, [&] {
    SaveContactSheet(sixteen, 4, 4, 600, 5, W, H, work + "/sheet.jpg", TSheetFormat::Jpeg);
    return true;
  });
  QStringList margs;
  for (int i = 0; i < 16; ++i) margs << bmpDir + QString("/f%1.bmp").arg(i, 3, 10, QChar('0'));
  // The cell follows from the sheet's figures: four columns and five margins of 5 in 600 leave 575
  // / 4 = 143.75, cut to 143, and 143 x 1080 / 1920 is about 80.
  margs << "-tile" << "4x4" << "-geometry" << "143x80+5+5" << "-filter" << "point" << "-quality" << "90" << work + "/montage.jpg";
  const TCost montage = best(3, RUSAGE_CHILDREN, [&] { return runTool("montage", margs); });
  row("4x4 sheet 600 wide vs montage", sheet, 1, montage, 1);
  std::printf("  sheet: ours %.1f ms, montage %.1f ms (wall)\n", sheet.Wall * 1000, montage.Wall * 1000);
  return 0;
}
