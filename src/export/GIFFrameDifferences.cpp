// Frame differences: which pixels of a frame changed visibly since the picture shown before.
#include "export/GIFFrameDifferences.h"

#include <algorithm>
#include <cstring>

#include "export/GIFFrameReduction.h"

using namespace gif_detail;

TGIFFrameDelta GIFFrameDelta(const QImage& frame, QImage& reference, float threshold, int gapBlocks) {
  const int w = frame.width(), h = frame.height();
  TGIFFrameDelta d;
  if (reference.size() != frame.size() || reference.format() != frame.format()) {  // the first frame: all of it
    reference = frame.copy();
    d.Width = w;
    d.Height = h;
    d.Keep.assign(size_t(w) * size_t(h), 0);
    d.First = true;
    return d;
  }
  // A block of 4 x 4 pixels has changed when keeping the picture before there would lose
  // more structural similarity than the threshold: per channel, the shift of the block's
  // mean weighs as in the luminance term (but see kShift), the rest of the change against the block's own variance (noise in detail is
  // masked, in flat areas it is not). A block with one pixel far off changes as well.
  constexpr int B = 4;
  constexpr float kOnePixel = 4.f;  // how much more than the threshold one pixel may lose
  // The similarity measure forgives a bright block a large shift of its mean, viewers do
  // not: a shift weighs at least a quarter of an error in a flat area (a moving object
  // leaves no ghost; a shift of one or two steps, the flicker of compressed video, is kept).
  constexpr float kShift = 0.25f / kStructureC;
  std::vector<uint8_t> changed(size_t(w) * size_t(h), 0);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  const int bw = (w + B - 1) / B, bh = (h + B - 1) / B;
  std::vector<uint8_t> blockChanged(size_t(bw) * size_t(bh), 0);
  for (int by = 0; by < h; by += B)
    for (int bx = 0; bx < w; bx += B) {
      const int ey = std::min(h, by + B), ex = std::min(w, bx + B);
      const float n = float((ey - by) * (ex - bx));
      float s1[3] = {}, s2[3] = {}, d1[3] = {}, d2[3] = {};
      for (int y = by; y < ey; ++y) {
        const uchar* sp = frame.constScanLine(y);
        const uchar* rp = reference.constScanLine(y);
        for (int x = bx; x < ex; ++x)
          for (int k = 0; k < 3; ++k) {
            const float v = sp[4 * x + k], dv = v - float(rp[4 * x + k]);
            s1[k] += v;
            s2[k] += v * v;
            d1[k] += dv;
            d2[k] += dv * dv;
          }
      }
      float loss = 0, meanLoss = 0, structW[3], mean[3];
      for (int k = 0; k < 3; ++k) {
        const float mu = s1[k] / n, var = std::max(0.f, s2[k] / n - mu * mu);
        mean[k] = d1[k] / n;
        structW[k] = 1.f / (2.f * var + kStructureC);
        meanLoss += mean[k] * mean[k] * (MeanWeight(mu) + kShift);
        loss += std::max(0.f, d2[k] / n - mean[k] * mean[k]) * structW[k];
      }
      loss += meanLoss;
      bool change = loss > threshold;
      for (int y = by; y < ey && !change; ++y) {
        const uchar* sp = frame.constScanLine(y);
        const uchar* rp = reference.constScanLine(y);
        for (int x = bx; x < ex && !change; ++x) {
          float e = meanLoss;
          for (int k = 0; k < 3; ++k) {
            const float dv = float(sp[4 * x + k] - rp[4 * x + k]) - mean[k];
            e += dv * dv * structW[k];
          }
          change = e > kOnePixel * threshold;
        }
      }
      blockChanged[size_t(by / B) * size_t(bw) + size_t(bx / B)] = change;
    }
  // Short runs of unchanged blocks between changed ones in a row of blocks are written as
  // well: their transparent pixels would break the strings of the LZW encoder, which runs
  // along the rows, into pieces costing more than the pixels they spare.
  for (int r = 0; r < bh; ++r) {
    uint8_t* row = blockChanged.data() + size_t(r) * size_t(bw);
    int last = -1;
    for (int c = 0; c < bw; ++c) {
      if (!row[c]) continue;
      if (last >= 0 && c - last - 1 <= gapBlocks) std::fill(row + last + 1, row + c, uint8_t(1));
      last = c;
    }
  }
  for (int by = 0; by < h; by += B)
    for (int bx = 0; bx < w; bx += B) {
      const int ey = std::min(h, by + B), ex = std::min(w, bx + B);
      if (!blockChanged[size_t(by / B) * size_t(bw) + size_t(bx / B)]) continue;
      for (int y = by; y < ey; ++y) {
        std::memset(changed.data() + size_t(y) * size_t(w) + size_t(bx), 1, size_t(ex - bx));
        std::memcpy(reference.scanLine(y) + 4 * bx, frame.constScanLine(y) + 4 * bx, size_t(4 * (ex - bx)));
      }
      x0 = std::min(x0, bx);
      x1 = std::max(x1, ex - 1);
      y0 = std::min(y0, by);
      y1 = std::max(y1, ey - 1);
    }
  if (x1 < 0) {  // nothing changed
    d.Width = d.Height = 1;
    d.Keep.assign(1, 1);
    return d;
  }
  d.Left = x0;
  d.Top = y0;
  d.Width = x1 - x0 + 1;
  d.Height = y1 - y0 + 1;
  d.Keep.resize(size_t(d.Width) * size_t(d.Height));
  for (int y = 0; y < d.Height; ++y)
    for (int x = 0; x < d.Width; ++x)
      d.Keep[size_t(y) * size_t(d.Width) + size_t(x)] = uint8_t(!changed[size_t(y + y0) * size_t(w) + size_t(x + x0)]);
  return d;
}
