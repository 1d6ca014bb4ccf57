// Frame differences: which pixels of a frame changed visibly since the picture shown before.
#include <algorithm>
#include <cstring>

#include "export/GIFFrameReduction.h"
#include "export/VLGIFForm.h"

using namespace gif_detail;

TGIFFrameDelta GIFFrameDelta(const QImage& frame, QImage& reference, float threshold) {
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
  // A pixel has changed when its colour differs from the one last written there by more
  // than a weighted error that viewers do not see: errors weigh most in channels near 0
  // and in flat areas, as in the colour reduction.
  float weight[256];
  for (int v = 0; v < 256; ++v) weight[v] = MeanWeight(float(v)) + 1.f / kStructureC;
  std::vector<uint8_t> changed(size_t(w) * size_t(h), 0);
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y) {
    const uchar* s = frame.constScanLine(y);
    uchar* r = reference.scanLine(y);
    uint8_t* c = changed.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      float e = 0;
      for (int k = 0; k < 3; ++k) {
        const int a = s[4 * x + k], b = r[4 * x + k];
        e += float((a - b) * (a - b)) * weight[std::min(a, b)];
      }
      if (e > threshold) {
        c[x] = 1;
        std::memcpy(r + 4 * x, s + 4 * x, 4);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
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
