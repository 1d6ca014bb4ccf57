// The frame editor's own edits on one 1920 x 1080 picture - crop of the middle half, the
// rubber band resize (stretch to 2400 x 1350), the " 50%" and "150%" items, and the history
// entry every edit adds - in milliseconds per edit, beside ImageMagick's convert doing the
// same operation (-crop, -sample) on one thread.
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <algorithm>
#include <functional>

#include "editor/ActionDocument.h"
#include "editor/Bitmap32History.h"
#include "editor/EditorGeometry.h"
#include "image/bitmap_ops.h"

namespace {
constexpr int kW = 1920, kH = 1080;
constexpr int kRuns = 40;

QImage Picture() {
  QImage img(kW, kH, QImage::Format_RGB32);
  for (int y = 0; y < kH; ++y) {
    QRgb* l = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < kW; ++x) l[x] = qRgb(x & 255, (y * 3) & 255, (x ^ y) & 255);
  }
  return img;
}

// Milliseconds per call of f, over kRuns calls.
double Ours(const std::function<void()>& f) {
  f();  // warm up
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kRuns; ++i) f();
  return double(t.nsecsElapsed()) / 1e6 / kRuns;
}

// Milliseconds of one convert run.
double ConvertOnce(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MAGICK_THREAD_LIMIT"), QStringLiteral("1"));
  p.setProcessEnvironment(env);
  QElapsedTimer t;
  t.start();
  p.start(QStringLiteral("convert"), args);
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return -1;
  return double(t.nsecsElapsed()) / 1e6;
}

// ImageMagick's cost of one operation: one run doing it kReps times on clones of the source
// less one run making the clones only, each the best of three, divided by kReps.
double Theirs(const QStringList& op) {
  constexpr int kReps = 20;
  const QStringList src{QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kW).arg(kH), QStringLiteral("gradient:red-blue")};
  QStringList base = src, with = src;
  for (int i = 0; i < kReps; ++i) {
    base << QStringLiteral("(") << QStringLiteral("+clone") << QStringLiteral(")") << QStringLiteral("+delete");
    with << QStringLiteral("(") << QStringLiteral("+clone") << op << QStringLiteral(")") << QStringLiteral("+delete");
  }
  base << QStringLiteral("null:");
  with << QStringLiteral("null:");
  double bestBase = 1e30, bestWith = 1e30;
  for (int i = 0; i < 3; ++i) {
    const double b = ConvertOnce(base), w = ConvertOnce(with);
    if (b < 0 || w < 0) return -1;
    bestBase = std::min(bestBase, b);
    bestWith = std::min(bestWith, w);
  }
  return std::max((bestWith - bestBase) / kReps, 0.001);
}

void Row(const char* name, double ours, double theirs) {
  if (theirs < 0) std::printf("%-34s %9.3f ms   convert: not available\n", name, ours);
  else std::printf("%-34s %9.3f ms   convert %9.3f ms   ratio %6.2fx\n", name, ours, theirs, theirs / ours);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QImage pic = Picture();
  std::printf("One edit on a %d x %d picture, %d runs each (ratio = convert / ours, above 1: ours faster)\n", kW, kH, kRuns);

  const TFloatRect crop = CropStartRect({kW + 100, kH + 100}, {kW, kH});
  const int cx = NearestInt(crop.Left) - 50, cy = NearestInt(crop.Top) - 50;
  const int cw = NearestInt(crop.Width()), ch = NearestInt(crop.Height());
  QImage out;
  Row("crop middle half", Ours([&] { out = pic.copy(cx, cy, cw, ch); }),
      Theirs({QStringLiteral("-crop"), QStringLiteral("%1x%2+%3+%4").arg(cw).arg(ch).arg(cx).arg(cy)}));
  Row("resize to 2400 x 1350 (nearest)", Ours([&] { out = StretchNearest(pic, 2400, 1350); }),
      Theirs({QStringLiteral("-sample"), QStringLiteral("2400x1350!")}));
  const QSize half = PercentSize(pic.size(), 50), more = PercentSize(pic.size(), 150);
  Row("\" 50%\" (nearest)", Ours([&] { out = StretchNearest(pic, half.width(), half.height()); }),
      Theirs({QStringLiteral("-sample"), QStringLiteral("50%")}));
  Row("\"150%\" (nearest)", Ours([&] { out = StretchNearest(pic, more.width(), more.height()); }),
      Theirs({QStringLiteral("-sample"), QStringLiteral("150%")}));

  // The bookkeeping of an edit: a history entry (a full copy) and an action element.
  TBitmap32History history;
  TActionDocument doc;
  doc.CreateActionDocument();
  const double book = Ours([&] {
    history.AddImage(pic);
    doc.RecordResize(kW, kH);
  });
  std::printf("%-34s %9.3f ms   (no counterpart)\n", "history entry + action element", book);
  return out.isNull() ? 1 : 0;
}
