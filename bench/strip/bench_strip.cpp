// Frame strip benchmark: appending full-HD frames, memory per frame, laying out 2,000 tiles,
// painting one screenful after a scroll, and the tile scaling beside ffmpeg's.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>

#include "strip/thumbnails.h"

namespace {

long RssBytes() {
  QFile f("/proc/self/statm");
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> v = f.readAll().split(' ');
  return v.size() > 1 ? v[1].toLong() * 4096L : 0;
}

// The player's picture: one buffer that each capture refills.
void Refill(QImage& img, int seed) {
  uchar* p = img.bits();  // separates it from the frame appended last time
  for (int y = 0; y < img.height(); y += 7) p[y * img.bytesPerLine() + (seed % img.width()) * 3] = uchar(seed);
}

double Ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int W = 1920, H = 1080, N = 300;
  const long frameBytes = long(W) * H * 3;

  TThumbnails strip;
  strip.resize(220, 700);
  strip.show();
  app.processEvents();
  strip.SetSingleLine(true);
  strip.SetFrameSizeAndThumbSize(W, H);

  // 1. Appending 300 frames of 1920 x 1080, 24 bits per pixel.
  QImage player(W, H, QImage::Format_RGB888);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W * 3; ++x) player.scanLine(y)[x] = uchar((x * 7 + y * 3) & 0xFF);
  app.processEvents();
  const long rss0 = RssBytes();
  double appendMs = 0;
  for (int i = 0; i < N; ++i) {
    QElapsedTimer t;
    t.start();
    Refill(player, i);  // the copy the strip's tile now owns is made here
    strip.AppendItem(player);
    appendMs += Ms(t);
  }
  player = QImage();
  app.processEvents();
  const long rss1 = RssBytes();
  const double perFrame = double(rss1 - rss0) / N;
  std::printf("append %d frames of %dx%d:   %.3f ms per append (including the %ld-byte frame copy)\n", N, W, H,
              appendMs / N, frameBytes);
  std::printf("resident memory per frame:        %.0f bytes = %.2f%% of %ld (goal: at most 5%% over)\n", perFrame,
              100.0 * perFrame / double(frameBytes), frameBytes);

  // 2. One screenful after a scroll: cold (tiles not painted before) and warm.
  QScrollBar* v = strip.verticalScrollBar();
  double cold = 0, warm = 0;
  const int rounds = 10;
  for (int r = 0; r < rounds; ++r) {
    v->setValue(v->maximum() * (r + 1) / (rounds + 1));
    QElapsedTimer t;
    t.start();
    strip.viewport()->repaint();
    cold += Ms(t);
    v->setValue(v->value() + 32);
    t.restart();
    strip.viewport()->repaint();
    warm += Ms(t);
  }
  std::printf("paint one screenful (220x700) after a scroll: %.3f ms first time, %.3f ms when cached\n",
              cold / rounds, warm / rounds);
  strip.DeleteAll();
  app.processEvents();

  // 3. Laying out 2,000 tiles (small frames: the layout does not look at the pixels).
  QImage small(64, 36, QImage::Format_RGB888);
  small.fill(Qt::gray);
  strip.SetScrollBars(ssVertical);
  for (int i = 0; i < 2000; ++i) strip.AppendItem(small);
  // Each round first takes the last tile to the front, so every tile moves one place.
  const int layouts = 20;
  double layoutMs = 0;
  QElapsedTimer t;
  for (int i = 0; i < layouts; ++i) {
    strip.MoveToFirst(strip.ItemsCount() - 1);
    t.restart();
    strip.ArrangeAndShowItems();
    layoutMs += Ms(t);
  }
  std::printf("lay out 2000 tiles (each moves):  %.3f ms\n", layoutMs / layouts);
  TThumbsModel& m = *strip.Model();
  t.restart();
  long sum = 0;
  for (int r = 0; r < 100; ++r)
    for (int i = 0; i < 2000; ++i) sum += m.ItemPos(i).y();
  std::printf("  of which the arithmetic:        %.4f ms\n", Ms(t) / 100 + 0 * double(sum));
  strip.DeleteAll();
  app.processEvents();

  // 4. Scaling a full-HD frame to a tile, beside ffmpeg's nearest-neighbour scale of the
  //    same raw frames (frames piped in; ffmpeg's time includes its start-up and the pipe).
  const int M = 60;
  const int tw = strip.ThumbWidth(), th = strip.ThumbHeight();
  QImage src(W, H, QImage::Format_RGB888);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W * 3; ++x) src.scanLine(y)[x] = uchar((x * 5 + y) & 0xFF);
  TThumbFrame f;
  t.restart();
  for (int i = 0; i < M; ++i) {
    f.Bitmap = src;
    f.Bitmap.bits()[i] = uchar(i);  // a new frame each time
    f.Scaled(tw, th);
  }
  const double oursMs = Ms(t) / M;
  QProcess ff;
  ff.start("ffmpeg", {"-v", "error", "-threads", "1", "-filter_threads", "1", "-f", "rawvideo", "-pix_fmt", "rgb24",
                      "-s", QStringLiteral("%1x%2").arg(W).arg(H), "-i", "-", "-vf",
                      QStringLiteral("scale=%1:%2:flags=neighbor").arg(tw).arg(th), "-f", "rawvideo", "-y", "/dev/null"});
  t.restart();
  if (ff.waitForStarted(5000)) {
    for (int i = 0; i < M; ++i) {
      for (int y = 0; y < H; ++y) ff.write(reinterpret_cast<const char*>(src.constScanLine(y)), W * 3);
      while (ff.bytesToWrite() > 0) ff.waitForBytesWritten(-1);
    }
    ff.closeWriteChannel();
    ff.waitForFinished(-1);
    const double ffMs = Ms(t) / M;
    std::printf("scale 1920x1080 to a %dx%d tile: %.3f ms ours, %.3f ms ffmpeg (-vf scale flags=neighbor), ratio %.1fx\n",
                tw, th, oursMs, ffMs, ffMs / oursMs);
  } else {
    std::printf("scale 1920x1080 to a %dx%d tile: %.3f ms ours; ffmpeg not found\n", tw, th, oursMs);
  }
  return 0;
}
