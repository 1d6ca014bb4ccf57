// The measures the GIF encoder steers by, against plain sums over each pixel's window:
// the error weights (mean and variance of the 7 x 7 square around a pixel, clipped at the
// edges) and the SSIM of two pictures (8 x 8 windows, 4 pixels apart).
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "export/GIFFrameReduction.h"
#include "export/GIFRateControl.h"

using namespace gif_detail;

namespace {

// Every channel of every pixel different, with flat runs, full-range steps and 0s.
QImage Pattern(int w, int h, unsigned seed) {
  QImage img(w, h, QImage::Format_RGBA8888);
  unsigned v = seed;
  for (int y = 0; y < h; ++y) {
    uchar* p = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      v = v * 1103515245u + 12345u;
      const int kind = int((v >> 16) % 4);
      for (int c = 0; c < 3; ++c)
        p[4 * x + c] = uchar(kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? (x * 37 + y * 11 + c * 80) & 255 : (v >> (8 + 4 * c)) & 255);
      p[4 * x + 3] = 255;
    }
  }
  return img;
}

// The weight of each channel of each pixel from the sums over its window, one at a time.
std::vector<float> PlainWeights(const QImage& img) {
  const int w = img.width(), h = img.height();
  std::vector<float> out;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        uint32_t s1 = 0, s2 = 0, n = 0;
        for (int yy = std::max(0, y - 3); yy <= std::min(h - 1, y + 3); ++yy)
          for (int xx = std::max(0, x - 3); xx <= std::min(w - 1, x + 3); ++xx) {
            const uint32_t v = img.constScanLine(yy)[4 * xx + c];
            s1 += v;
            s2 += v * v;
            ++n;
          }
        const float inv = 1.f / float(n);
        const float m = float(s1) * inv;
        const float var = std::max(0.f, float(s2) * inv - m * m);
        const float a = 2.f * m * m + kDarkC, b = 2.f * var + kStructureC;
        out.push_back((a + b) / (a * b));
      }
  return out;
}

// ffmpeg's SSIM over R, G and B from the sums over each window's pixels.
double PlainSSIM(const QImage& a, const QImage& b) {
  constexpr double c1 = .01 * .01 * 255 * 255 * 64, c2 = .03 * .03 * 255 * 255 * 64 * 63;
  double total = 0;
  int windows = 0;
  for (int y = 0; y + 8 <= a.height() / 4 * 4; y += 4)
    for (int x = 0; x + 8 <= a.width() / 4 * 4; x += 4) {
      ++windows;
      for (int c = 0; c < 3; ++c) {
        double s1 = 0, s2 = 0, ss = 0, s12 = 0;
        for (int yy = y; yy < y + 8; ++yy)
          for (int xx = x; xx < x + 8; ++xx) {
            const double u = a.constScanLine(yy)[4 * xx + c], v = b.constScanLine(yy)[4 * xx + c];
            s1 += u;
            s2 += v;
            ss += u * u + v * v;
            s12 += u * v;
          }
        const double vars = ss * 64 - s1 * s1 - s2 * s2, covar = s12 * 64 - s1 * s2;
        total += (2 * s1 * s2 + c1) * (2 * covar + c2) / ((s1 * s1 + s2 * s2 + c1) * (vars + c2));
      }
    }
  return total / (3.0 * windows);
}

}  // namespace

TEST(GifMeasures, ErrorWeightsAreThoseOfEachPixelsClippedWindow) {
  // narrower and lower than the window, one pixel, and sizes that are no multiple of anything
  for (const QSize size : {QSize(1, 1), QSize(2, 5), QSize(7, 7), QSize(13, 9), QSize(40, 3)}) {
    const QImage img = Pattern(size.width(), size.height(), unsigned(size.width() * 100 + size.height()));
    EXPECT_EQ(ErrorWeights(img), PlainWeights(img)) << size.width() << " x " << size.height();
  }
}

TEST(GifMeasures, PictureSsimIsThatOfTheWindowSums) {
  for (const QSize size : {QSize(8, 8), QSize(23, 14), QSize(64, 36)}) {
    const QImage a = Pattern(size.width(), size.height(), 7), b = Pattern(size.width(), size.height(), 8);
    EXPECT_NEAR(GIFPictureSSIM(a, b), PlainSSIM(a, b), 1e-12) << size.width() << " x " << size.height();
    EXPECT_DOUBLE_EQ(GIFPictureSSIM(a, a), 1.0);
  }
  EXPECT_EQ(GIFPictureSSIM(Pattern(7, 20, 1), Pattern(7, 20, 2)), 0.0);  // no whole window across
}
