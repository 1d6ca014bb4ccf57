// Reducing one frame of the animation to indexed colour: libimagequant's palette with
// Floyd-Steinberg diffusion, the palette refitted to the weighted means of its pixels, then
// the LZW-aware pass of the rate control; or the 256-shade grey ramp.
#include "app/errors.h"
#include "export/GIFFrameReduction.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <omp.h>
#include <libimagequant.h>

#include "export/GIFEncoder.h"
#include "export/GIFPaletteDiffusion.h"
#include "export/GIFRateControl.h"
#include "image/bitmap_ops.h"

namespace gif_detail {

QImage OpaqueRGBA(const QImage& img) {
  QImage t = img.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < t.height(); ++y) {
    uchar* p = t.scanLine(y);
    for (int x = 0; x < t.width(); ++x) p[4 * x + 3] = 255;
  }
  return t;
}

std::vector<float> ErrorWeights(const QImage& rgba) {
  // R, G, B and an unused lane, each with the operations of one channel at a time
  typedef uint32_t TSums __attribute__((vector_size(16)));
  typedef int32_t TInts __attribute__((vector_size(16)));
  typedef float TFloats __attribute__((vector_size(16)));
  constexpr int r = 3;
  const int w = rgba.width(), h = rgba.height();
  std::vector<float> out(size_t(w) * size_t(h) * 3);
  // Sums of values and of squares over columns of up to 7 rows, moved down a row at a
  // time; 49 squares of 255 fit 32 bits, and unsigned sums come out right after subtracting.
  std::vector<TSums> c1(size_t(w + 2 * r + 1), TSums{}), c2(size_t(w + 2 * r + 1), TSums{});
  auto addRow = [&](int y, bool add) {
    const uchar* s = rgba.constScanLine(y);
    TSums* p1 = c1.data() + r + 1;  // padded: r + 1 zero columns on the left, r on the right
    TSums* p2 = c2.data() + r + 1;
    if (add) {
      for (int x = 0; x < w; ++x) {
        const TSums v = {s[4 * x], s[4 * x + 1], s[4 * x + 2], 0};
        p1[x] += v;
        p2[x] += v * v;
      }
    } else {
      for (int x = 0; x < w; ++x) {
        const TSums v = {s[4 * x], s[4 * x + 1], s[4 * x + 2], 0};
        p1[x] -= v;
        p2[x] -= v * v;
      }
    }
  };
  std::vector<float> inverse(static_cast<size_t>(w));  // 1 / pixels in reach, for the current row
  int inverseRows = 0;
  for (int y = 0; y < std::min(h, r); ++y) addRow(y, true);
  for (int y = 0; y < h; ++y) {
    if (y + r < h) addRow(y + r, true);
    if (y - r - 1 >= 0) addRow(y - r - 1, false);
    const int rows = std::min(h, y + r + 1) - std::max(0, y - r);
    if (rows != inverseRows) {
      for (int x = 0; x < w; ++x) inverse[size_t(x)] = 1.f / float(rows * (std::min(w, x + r + 1) - std::max(0, x - r)));
      inverseRows = rows;
    }
    float* o = out.data() + size_t(y) * size_t(w) * 3;
    TSums s1 = {0, 0, 0, 0}, s2 = {0, 0, 0, 0};
    for (int x = 0; x < r; ++x) {
      s1 += c1[size_t(x + r + 1)];
      s2 += c2[size_t(x + r + 1)];
    }
    const TFloats zero = {0.f, 0.f, 0.f, 0.f};
    for (int x = 0; x < w; ++x) {
      s1 += c1[size_t(x + 2 * r + 1)] - c1[size_t(x)];  // the column coming into reach, the one leaving it
      s2 += c2[size_t(x + 2 * r + 1)] - c2[size_t(x)];
      // The sums stay below 2^24, so they convert to floats exactly.
      const float i = inverse[size_t(x)];
      const TFloats inv = {i, i, i, i};
      const TFloats m = __builtin_convertvector(TInts(s1), TFloats) * inv;
      TFloats var = __builtin_convertvector(TInts(s2), TFloats) * inv - m * m;
      var = var > zero ? var : zero;
      // MeanWeight(m) + 1 / (2 var + kStructureC), with one division
      const TFloats a = 2.f * m * m + kDarkC, b = 2.f * var + kStructureC;
      const TFloats weight = (a + b) / (a * b);
      o[3 * x] = weight[0];
      o[3 * x + 1] = weight[1];
      o[3 * x + 2] = weight[2];
    }
  }
  return out;
}

}  // namespace gif_detail

using namespace gif_detail;

namespace {

// Each channel of each palette entry moved to the weighted mean of the pixels mapped to
// it, with the weights above: values near 0 count most, so an entry whose pixels are
// mostly 0 in a channel stays at or next to 0 there instead of at a rounded plain mean of
// 1 or 2; flat dark channels are where a small error shows most.
void refitPalette(const QImage& rgba, const uint8_t* keep, TGIFFrame& f) {
  float weight[256];
  for (int v = 0; v < 256; ++v) weight[v] = MeanWeight(float(v)) + 1.f / kStructureC;
  const size_t n = f.Palette.size() / 3;
  std::vector<double> sw(n * 3, 0.0), swv(n * 3, 0.0);
  for (int y = 0; y < f.Height; ++y) {
    const uchar* s = rgba.constScanLine(y);
    const uint8_t* d = f.Pixels.data() + size_t(y) * size_t(f.Width);
    const uint8_t* k = keep ? keep + size_t(y) * size_t(f.Width) : nullptr;
    for (int x = 0; x < f.Width; ++x) {
      const size_t e = size_t(d[x]) * 3;
      if (e >= n * 3 || (k && k[x])) continue;
      for (size_t c = 0; c < 3; ++c) {
        const uchar v = s[4 * x + int(c)];
        sw[e + c] += double(weight[v]);
        swv[e + c] += double(weight[v]) * v;
      }
    }
  }
  for (size_t i = 0; i < n * 3; ++i)
    if (sw[i] > 0) f.Palette[i] = uint8_t(std::clamp(std::lround(swv[i] / sw[i]), 0L, 255L));
}

// keep (or null): pixels left transparent (alpha 0 in rgba), for frame differences.
// link (or null): where the rate control starts, and where it ended for the next frame.
void reduceColour(const QImage& rgba, const TGIFFrameSettings& s, const uint8_t* keep, TGIFFrame& f, TGIFBudgetLink* link) {
  const int w = rgba.width(), h = rgba.height();
  std::vector<void*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<uchar*>(rgba.constScanLine(y));  // liq only reads
  liq_attr* attr = liq_attr_create();
  if (!attr) throw std::bad_alloc();
  liq_set_max_colors(attr, std::clamp(s.MaxColours, 2, 256));
  liq_set_speed(attr, std::clamp(s.QuantizerSpeed, 1, 10));
  // The pixels' gamma as libimagequant weighs colour differences: nearer to plain RGB
  // values than its default 0.45 gives palettes closer to the frame in the SSIM of RGB
  // planes (on video frames 0.004 more at the same size; on the fractal as good).
  liq_image* img = liq_image_create_rgba_rows(attr, rows.data(), w, h, 0.7);
  liq_result* res = nullptr;
  liq_error err = img ? liq_image_quantize(img, attr, &res) : LIQ_OUT_OF_MEMORY;
  int trans = -1;
  // The palette as libimagequant has it now (after its remap: it may refine it on the way),
  // and with kept pixels its transparent entry.
  const auto readPalette = [&] {
    const liq_palette* pal = liq_get_palette(res);
    f.Palette.resize(size_t(pal->count) * 3);
    for (unsigned i = 0; i < pal->count; ++i) {
      f.Palette[3 * i] = pal->entries[i].r;
      f.Palette[3 * i + 1] = pal->entries[i].g;
      f.Palette[3 * i + 2] = pal->entries[i].b;
      if (keep && trans < 0 && pal->entries[i].a == 0) trans = int(i);
    }
  };
  if (err == LIQ_OK) {
    const float level = std::clamp(s.DitherLevel, 0.f, 1.f);
    f.Pixels.resize(size_t(w) * size_t(h));
    // Floyd-Steinberg error diffusion. From speed 5 down (frames are reduced on one thread)
    // libimagequant's remap diffuses less at edges and in noise (its dither map) and refines
    // the palette on the way; above, it is plain diffusion, done here the same way with a
    // cheaper search for the nearest entry. Without kept pixels every pixel, and so every
    // entry, is opaque.
    if (!keep && level > 0 && std::clamp(s.QuantizerSpeed, 1, 10) > 5) {
      readPalette();
      TDiffusionSettings d;
      d.Gamma = liq_get_output_gamma(res);
      d.Level = level;
      // libimagequant passes a large error on in part above 2.4 times the palette's mean
      // squared error in its space, or 8/256 when the error is unknown (it is at speed 8 on)
      const double mse = liq_get_quantization_error(res);
      d.MaxError = float(std::max(mse >= 0 ? double(float(mse * 6.0 / 65536.0)) * 2.4 : -2.4, double(8.f / 256.f)));
      DiffuseOntoPalette(rgba, f.Palette, d, f.Pixels.data());
    } else {
      liq_set_dithering_level(res, level);  // Floyd-Steinberg error diffusion
      err = liq_write_remapped_image(res, img, f.Pixels.data(), f.Pixels.size());
      if (err == LIQ_OK) readPalette();
    }
  }
  if (res) liq_result_destroy(res);
  if (img) liq_image_destroy(img);
  liq_attr_destroy(attr);
  if (err != LIQ_OK || f.Palette.empty()) {
    f.Error = QCoreApplication::translate("TVLGIF", "A frame could not be reduced to 256 colours (error %1).").arg(int(err));
    return;
  }
  if (keep && trans < 0) keep = nullptr;  // no transparent entry: every pixel is written
  if (keep) {
    // Kept pixels take the transparent entry, written pixels never do (the nearest other).
    for (size_t i = 0; i < f.Pixels.size(); ++i) {
      if (keep[i]) {
        f.Pixels[i] = uint8_t(trans);
      } else if (f.Pixels[i] == trans) {
        const uchar* t = rgba.constBits() + 4 * i;
        int best = -1, bestD = 0;
        for (int k = 0; k < int(f.Palette.size() / 3); ++k) {
          if (k == trans) continue;
          int dd = 0;
          for (int c = 0; c < 3; ++c) dd += (f.Palette[3 * size_t(k) + size_t(c)] - t[c]) * (f.Palette[3 * size_t(k) + size_t(c)] - t[c]);
          if (best < 0 || dd < bestD) best = k, bestD = dd;
        }
        if (best >= 0) f.Pixels[i] = uint8_t(best);
      }
    }
    f.Transparent = true;
    f.TransIndex = trans;
  }
  refitPalette(rgba, keep, f);
  if (s.Tolerance > 0) {
    const TGIFBudgetHint before = link ? link->Start() : TGIFBudgetHint{};
    const TGIFBudgetHint after = LzwAwarePass(rgba, s.Tolerance, s.FidelityMargin, keep, trans, f, before);
    if (link) link->HandOn(after);
  }
}

void reduceGrey(const QImage& rgba, const uint8_t* keep, TGIFFrame& f) {
  const int w = rgba.width(), h = rgba.height();
  f.Pixels.resize(size_t(w) * size_t(h));
  f.Palette.resize(256 * 3);
  for (int i = 0; i < 256; ++i) f.Palette[3 * i] = f.Palette[3 * i + 1] = f.Palette[3 * i + 2] = uint8_t(i);
  // The nearest shade (i, i, i) to (r, g, b) is the one closest to their mean; a mean
  // never lies halfway between two shades, so rounding it is exact.
  bool used[256] = {};
  for (int y = 0; y < h; ++y) {
    const uchar* s = rgba.constScanLine(y);
    uint8_t* d = f.Pixels.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      d[x] = uint8_t((s[4 * x] + s[4 * x + 1] + s[4 * x + 2] + 1) / 3);
      if (!keep || !keep[size_t(y) * size_t(w) + size_t(x)]) used[d[x]] = true;
    }
  }
  if (!keep) return;
  // Kept pixels become a shade that no written pixel uses, when there is one; otherwise
  // they are written as they are, which shows the same picture.
  int spare = 255;
  while (spare >= 0 && used[spare]) --spare;
  if (spare < 0) return;
  for (size_t i = 0; i < f.Pixels.size(); ++i)
    if (keep[i]) f.Pixels[i] = uint8_t(spare);
  f.Transparent = true;
  f.TransIndex = spare;
}

}  // namespace

TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameDelta* delta, TGIFBudgetLink* link) {
  TGIFFrame f;
  // A hint is handed on on every path, so that the next frame never waits in vain (an
  // empty one: the next frame starts from Tolerance).
  struct HandOnAtEnd {
    TGIFBudgetLink* link;
    ~HandOnAtEnd() {
      if (link) link->HandOn({});
    }
  } handOnAtEnd{link};
  // libimagequant may spread its work over threads of its own; every frame is reduced on
  // one thread instead, so that the result never depends on how many frames run at once
  // and two frames in work do not compete for the cores with each other's helpers.
  const int ompThreads = omp_get_max_threads();
  omp_set_num_threads(1);
  struct RestoreOmp {
    int n;
    ~RestoreOmp() { omp_set_num_threads(n); }
  } restoreOmp{ompThreads};
  try {
    f.Width = s.Width;
    f.Height = s.Height;
    f.DelayCs = uint16_t(std::min<uint32_t>(s.Delay / 10, 65535));
    const QImage sized = (frame.width() != s.Width || frame.height() != s.Height) ? StretchNearest(frame, s.Width, s.Height) : frame;
    if (sized.isNull()) {
      f.Error = QCoreApplication::translate("TVLGIF", "A frame could not be prepared for the GIF image.");
      return f;
    }
    QImage rgba = OpaqueRGBA(sized);
    const uint8_t* keep = nullptr;
    if (delta) {
      // Only the rectangle that changed, over the picture before; its kept pixels transparent.
      f.KeepPrevious = true;
      f.Left = delta->Left;
      f.Top = delta->Top;
      f.Width = delta->Width;
      f.Height = delta->Height;
      if (std::find(delta->Keep.begin(), delta->Keep.end(), uint8_t(0)) == delta->Keep.end()) {
        // nothing changed: one transparent pixel carries the delay
        f.Width = f.Height = 1;
        f.Palette.assign(3, 0);
        f.Pixels.assign(1, 0);
        f.Transparent = true;
        f.TransIndex = 0;
        CompressGIFFrame(f);
        std::vector<uint8_t>().swap(f.Pixels);
        return f;
      }
      rgba = rgba.copy(f.Left, f.Top, f.Width, f.Height);
      for (int y = 0; y < f.Height; ++y) {
        uchar* p = rgba.scanLine(y);
        const uint8_t* k = delta->Keep.data() + size_t(y) * size_t(f.Width);
        for (int x = 0; x < f.Width; ++x)
          if (k[x]) p[4 * x + 3] = 0;
      }
      keep = delta->Keep.data();
    }
    if (s.Grayscale)
      reduceGrey(rgba, keep, f);
    else
      reduceColour(rgba, s, keep, f, link);
    if (f.Error.isEmpty() && s.Transparent && !delta) {
      f.Transparent = true;
      f.TransIndex = f.Pixels[size_t(s.Height - 1) * size_t(s.Width)];  // the lower-left pixel
    }
    if (f.Error.isEmpty()) {
      CompressGIFFrame(f);
      std::vector<uint8_t>().swap(f.Pixels);  // only the compressed data is kept
    }
  } catch (const std::bad_alloc&) {
    f.Pixels.clear();
    f.Error = QCoreApplication::translate("TVLGIF", "There is not enough memory to build the GIF image.");
  } catch (const KcError& e) {
    f.Error = e.Text;
  }
  return f;
}

TGIFFrame ReduceGIFFrameOrDelta(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameSettings& whole, const TGIFFrameDelta& delta) {
  const qint64 area = qint64(whole.Width) * qint64(whole.Height);
  const bool unchanged = std::find(delta.Keep.begin(), delta.Keep.end(), uint8_t(0)) == delta.Keep.end();
  TGIFFrame part;
  if (!delta.First) {
    part = ReduceGIFFrame(frame, s, &delta);
    if (!part.Error.isEmpty() || unchanged || 8 * qint64(delta.Width) * qint64(delta.Height) <= area) return part;
  }
  TGIFFrame all = ReduceGIFFrame(frame, whole);
  all.KeepPrevious = true;
  if (delta.First || !all.Error.isEmpty() || GIFFrameBytes(all) < GIFFrameBytes(part)) return all;
  return part;
}
