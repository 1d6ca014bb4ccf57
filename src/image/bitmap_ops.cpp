/*
 * Blends one picture onto another and resizes pictures by picking source pixels without mixing
 * them. Both kinds of work first bring their input to a directly readable format, then walk it row
 * by row as 3-byte pixels or as QRgb values. StretchBitmap builds on StretchNearest and replaces
 * its argument with a 32-bit result.
 */
#include "image/bitmap_ops.h"

#include <algorithm>
#include <cstring>
#include <vector>

bool IsDirectPixelFormat(QImage::Format f) {
  return f == QImage::Format_RGB888 || f == QImage::Format_RGB32 || f == QImage::Format_ARGB32;
}

void BlendBitmap(const QImage& S0, QImage& D, int X, int Y, int alpha, uint32_t transparent) {
  if (S0.isNull() || D.isNull()) return;
  // S is a QImage value of its own, so if S0 and D are the same picture, the writes to D detach it
  // and S keeps the old pixels.
  const QImage S = IsDirectPixelFormat(S0.format()) ? S0 : S0.convertToFormat(QImage::Format_RGB32);
  if (!IsDirectPixelFormat(D.format())) D = D.convertToFormat(QImage::Format_RGB32);
  const uint32_t key = transparent & 0xFFFFFF;
  const bool s24 = S.format() == QImage::Format_RGB888, d24 = D.format() == QImage::Format_RGB888;
  const int a = alpha, na = 255 - alpha;
  // The bounds clip the source to D: X = -3 starts at source column 3. Without an overlap the
  // range is empty and the loops do nothing.
  const int i0 = std::max(0, -X), i1 = std::min(S.width(), D.width() - X);
  const int j0 = std::max(0, -Y), j1 = std::min(S.height(), D.height() - Y);
  for (int j = j0; j < j1; ++j) {
    const uchar* sl = S.constScanLine(j);
    uchar* dl = D.scanLine(Y + j);
    for (int i = i0; i < i1; ++i) {
      int pr, pg, pb;
      if (s24) { pr = sl[3 * i]; pg = sl[3 * i + 1]; pb = sl[3 * i + 2]; }
      else { const QRgb p = reinterpret_cast<const QRgb*>(sl)[i]; pr = qRed(p); pg = qGreen(p); pb = qBlue(p); }
      if (key != 0 && uint32_t((pr << 16) | (pg << 8) | pb) == key) continue;
      const int x = X + i;
      if (d24) {
        uchar* q = dl + 3 * x;
        // The weights add up to 255 but the divisor is 256, so results come out slightly low: at
        // alpha 255 a source value of 255 gives 65025 / 256 = 254.
        q[0] = uchar((a * pr + na * q[0]) / 256);
        q[1] = uchar((a * pg + na * q[1]) / 256);
        q[2] = uchar((a * pb + na * q[2]) / 256);
      } else {
        QRgb& q = reinterpret_cast<QRgb*>(dl)[x];
        q = qRgba((a * pr + na * qRed(q)) / 256, (a * pg + na * qGreen(q)) / 256, (a * pb + na * qBlue(q)) / 256, qAlpha(q));
      }
    }
  }
}

QImage StretchNearest(const QImage& src0, int w, int h) {
  if (w <= 0 || h <= 0 || src0.isNull()) return QImage();
  const QImage src = IsDirectPixelFormat(src0.format()) ? src0 : src0.convertToFormat(QImage::Format_RGB32);
  if (src.width() == w && src.height() == h) return src;
  QImage out(w, h, src.format());
  if (out.isNull()) return out;  // no memory for it
  const int sw = src.width(), sh = src.height();
  std::vector<int> xs(w);
  // Three source columns stretched to five are picked as 0, 0, 1, 1, 2.
  for (int x = 0; x < w; ++x) xs[x] = int(int64_t(x) * sw / w);
  const bool b24 = src.format() == QImage::Format_RGB888;
  int lastSy = -1;
  for (int y = 0; y < h; ++y) {
    const int sy = int(int64_t(y) * sh / h);
    uchar* dl = out.scanLine(y);
    // sy never decreases, so equal source rows come one after another and the row just written can
    // be copied.
    if (sy == lastSy) {  // a repeated row
      std::memcpy(dl, out.constScanLine(y - 1), size_t(out.bytesPerLine()));
      continue;
    }
    lastSy = sy;
    const uchar* sl = src.constScanLine(sy);
    if (b24) {
      for (int x = 0; x < w; ++x) {
        const uchar* p = sl + 3 * xs[x];
        dl[3 * x] = p[0]; dl[3 * x + 1] = p[1]; dl[3 * x + 2] = p[2];
      }
    } else {
      const QRgb* s = reinterpret_cast<const QRgb*>(sl);
      QRgb* d = reinterpret_cast<QRgb*>(dl);
      for (int x = 0; x < w; ++x) d[x] = s[xs[x]];
    }
  }
  return out;
}

void StretchBitmap(QImage& B, int W, int H) {
  QImage t = StretchNearest(B, W, H);
  // A size below 1 or a lack of memory leaves B as a null image.
  if (t.isNull()) { B = QImage(); return; }
  B = t.format() == QImage::Format_RGB32 ? t : t.convertToFormat(QImage::Format_RGB32);
}
