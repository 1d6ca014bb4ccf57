#include "export/VLGIFForm.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringConverter>
#include <QThread>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <gif_lib.h>
#include <omp.h>
#include <libimagequant.h>

#include "app/atomic_file.h"
#include "app/kcp_common.h"


// ---- reducing one frame ---------------------------------------------------------------

namespace {

// The frame as R, G, B, A bytes, alpha always 255 (a GIF frame of ours is opaque).
QImage opaqueRGBA(const QImage& img) {
  QImage t = img.convertToFormat(QImage::Format_RGBA8888);
  for (int y = 0; y < t.height(); ++y) {
    uchar* p = t.scanLine(y);
    for (int x = 0; x < t.width(); ++x) p[4 * x + 3] = 255;
  }
  return t;
}

// The weight of a colour error in one channel of a pixel, after the structural similarity
// of 8 x 8 windows that viewers and measures compare pictures by: an error in a channel
// near 0 changes that channel's local mean by a large share (the luminance term), and
// any error adds variance that counts against the window's own variance (the structure
// term; 58 is that term's stabilising constant for 8-bit values).
constexpr float kStructureC = 58.f;
constexpr float kDarkC = 4.f;
inline float meanWeight(float v) { return 1.f / (2.f * v * v + kDarkC); }

// Each channel of each palette entry moved to the weighted mean of the pixels mapped to
// it, with the weights above: values near 0 count most, so an entry whose pixels are
// mostly 0 in a channel stays at or next to 0 there instead of at a rounded plain mean of
// 1 or 2; flat dark channels are where a small error shows most.
void refitPalette(const QImage& rgba, const uint8_t* keep, TGIFFrame& f) {
  float weight[256];
  for (int v = 0; v < 256; ++v) weight[v] = meanWeight(float(v)) + 1.f / kStructureC;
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

// The weight of an error in each channel of each pixel (R, G, B floats per pixel), from
// the mean and the variance of that channel in the 7 x 7 square around the pixel (clipped
// at the edges): the mean weight of the local mean plus the structure weight, where the
// local variance masks errors in detail.
std::vector<float> errorWeights(const QImage& rgba) {
  constexpr int r = 3;
  const int w = rgba.width(), h = rgba.height();
  std::vector<float> out(size_t(w) * size_t(h) * 3);
  // Sums of values and of squares over columns of up to 7 rows, moved down a row at a
  // time; 49 squares of 255 fit 32 bits, and unsigned sums come out right after subtracting.
  std::vector<uint32_t> c1(size_t(w + 2 * r + 1) * 3, 0), c2(size_t(w + 2 * r + 1) * 3, 0);
  auto addRow = [&](int y, bool add) {
    const uchar* s = rgba.constScanLine(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        const uint32_t v = s[4 * x + c];
        const size_t i = size_t(x + r + 1) * 3 + size_t(c);  // padded: r + 1 zero columns on the left, r on the right
        c1[i] += add ? v : 0u - v;
        c2[i] += add ? v * v : 0u - v * v;
      }
  };
  std::vector<float> inverse(static_cast<size_t>(w));  // 1 / pixels in reach, for the current row
  for (int y = 0; y < std::min(h, r); ++y) addRow(y, true);
  for (int y = 0; y < h; ++y) {
    if (y + r < h) addRow(y + r, true);
    if (y - r - 1 >= 0) addRow(y - r - 1, false);
    const int rows = std::min(h, y + r + 1) - std::max(0, y - r);
    for (int x = 0; x < w; ++x) inverse[size_t(x)] = 1.f / float(rows * (std::min(w, x + r + 1) - std::max(0, x - r)));
    float* o = out.data() + size_t(y) * size_t(w) * 3;
    uint32_t s1[3] = {0, 0, 0}, s2[3] = {0, 0, 0};
    for (int x = 0; x < r; ++x)
      for (int c = 0; c < 3; ++c) {
        s1[c] += c1[size_t(x + r + 1) * 3 + size_t(c)];
        s2[c] += c2[size_t(x + r + 1) * 3 + size_t(c)];
      }
    for (int x = 0; x < w; ++x) {
      const uint32_t* in1 = &c1[size_t(x + 2 * r + 1) * 3];  // the column coming into reach
      const uint32_t* in2 = &c2[size_t(x + 2 * r + 1) * 3];
      const uint32_t* out1 = &c1[size_t(x) * 3];  // the column leaving it
      const uint32_t* out2 = &c2[size_t(x) * 3];
      const float inv = inverse[size_t(x)];
      for (int c = 0; c < 3; ++c) {
        s1[c] += in1[c] - out1[c];
        s2[c] += in2[c] - out2[c];
        const float m = float(s1[c]) * inv;
        const float var = std::max(0.f, float(s2[c]) * inv - m * m);
        // meanWeight(m) + 1 / (2 var + kStructureC), with one division
        const float a = 2.f * m * m + kDarkC, b = 2.f * var + kStructureC;
        o[3 * x + c] = (a + b) / (a * b);
      }
    }
  }
  return out;
}

// The string table of the GIF encoder (greedy LZW, as giflib builds it), followed while
// pixels are chosen, so that the choice can prefer pixels that continue a string.
class TLzwTrace {
 public:
  explicit TLzwTrace(int tableBits) : FFirst(std::max(2, tableBits)) {
    FNodes.assign(4096, TNode{});
    for (int i = 0; i < 256; ++i) FNodes[size_t(i)].Pixel = uint8_t(i);
    Reset();
  }
  // The node of the string being matched; -1 before the first pixel.
  int Current() const { return FCurrent; }
  int FirstChild(int node) const { return FNodes[size_t(node)].FirstChild; }
  int Sibling(int node) const { return FNodes[size_t(node)].Sibling; }
  int PixelOf(int node) const { return FNodes[size_t(node)].Pixel; }
  int Parent(int node) const { return FNodes[size_t(node)].Parent; }
  // Put for a pixel whose node, a child of the current one, is known.
  void Advance(int child) { FCurrent = child; }
  // How often the table has started again.
  int Resets() const { return FResets; }
  void Put(int pixel) {
    if (FCurrent < 0) {
      FCurrent = pixel;
      return;
    }
    const int c = Child(pixel);
    if (c >= 0) {
      FCurrent = c;
      return;
    }
    // The current string is written out; a new string (current + pixel) joins the table,
    // or the table starts again when it is full.
    if (FNext >= 4095) {
      Reset();
    } else {
      TNode& n = FNodes[size_t(FNext)];
      n.Pixel = uint8_t(pixel);
      n.Parent = int16_t(FCurrent);
      n.Sibling = FNodes[size_t(FCurrent)].FirstChild;
      n.FirstChild = -1;
      FNodes[size_t(FCurrent)].FirstChild = int16_t(FNext);
      ++FNext;
    }
    FCurrent = pixel;
  }

 private:
  // One string of the table: its last pixel, the string without it (Parent), and the
  // strings one pixel longer (FirstChild, then each one's Sibling).
  struct TNode {
    int16_t FirstChild = -1, Sibling = -1, Parent = -1;
    uint8_t Pixel = 0;
  };
  int Child(int pixel) const {
    if (FCurrent < 0) return -1;
    for (int c = FNodes[size_t(FCurrent)].FirstChild; c >= 0; c = FNodes[size_t(c)].Sibling)
      if (FNodes[size_t(c)].Pixel == pixel) return c;
    return -1;
  }
  void Reset() {
    ++FResets;
    for (TNode& n : FNodes) n.FirstChild = -1;
    FNext = (1 << FFirst) + 2;
  }
  int FFirst;
  int FNext = 0;
  int FCurrent = -1;
  int FResets = 0;
  std::vector<TNode> FNodes;
};

// After the error diffusion, with a budget above 0: the pixels are chosen again, string by
// string, so that the GIF encoder matches long strings of its table. Where the string being
// matched can go on, it goes on along the path through the table that covers the most
// pixels while every pixel's weighted error stays within the budget; where it cannot, a new
// string starts with the entry (within the budget) from which the table reaches furthest,
// or with the diffused pixel when no entry is within the budget. The errors are weighted
// per channel as above, with the local variance of the source masking errors in detail.
class TLzwChooser {
 public:
  // pixels: the diffused frame, chosen again in place; keep (or null): pixels that must
  // stay the transparent entry trans, which no other pixel may take.
  TLzwChooser(const QImage& rgba, const std::vector<float>& weights, float budget, const std::vector<uint8_t>& palette,
              std::vector<uint8_t>& pixels, const uint8_t* keep, int trans)
      : FBudget(budget), FPixels(pixels), FPalette(palette.size() / 3), FSource(rgba.constBits()), FWeight(weights), FKeep(keep), FTrans(trans) {
    const std::vector<uint8_t>& p = palette;
    for (size_t k = 0; k < FPalette.size(); ++k)
      for (size_t c = 0; c < 3; ++c) FPalette[k][c] = float(p[3 * k + c]);
    // entries in order of each channel's value, with where each value starts
    for (size_t c = 0; c < 3; ++c) {
      std::vector<TEntry>& order = FByChannel[c];
      order.resize(FPalette.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = {{p[3 * k], p[3 * k + 1], p[3 * k + 2]}, uint8_t(k)};
      std::stable_sort(order.begin(), order.end(), [&](const TEntry& a, const TEntry& b) { return a.Rgb[c] < b.Rgb[c]; });
      size_t i = 0;
      for (int v = 0; v <= 256; ++v) {
        while (i < order.size() && order[i].Rgb[c] < v) ++i;
        FStartAt[c][size_t(v)] = int(i);
      }
    }
  }

  void Run() {
    int bits = 1;
    while ((1 << bits) < int(FPalette.size())) ++bits;
    TLzwTrace lzw(bits);
    FTrace = &lzw;
    uint8_t* d = FPixels.data();
    const size_t n = FPixels.size();
    std::vector<int> path;
    size_t pos = 0;
    while (pos < n) {
      FBestLen = 0;
      bool startsString = false;
      if (lzw.Current() >= 0 && lzw.FirstChild(lzw.Current()) >= 0) {
        FVisits = 0;
        Search(lzw.Current(), pos, 0, 0.f);
      }
      if (FBestLen == 0 && FKeep && FKeep[pos]) {  // a kept pixel starts with the transparent entry
        startsString = true;
        FVisits = 0;
        Search(FTrans, pos + 1, 1, 0.f);
      }
      if (FBestLen == 0) {
        startsString = true;
        // The entries within the budget: an error of e in channel c alone costs
        // e * e * weight, so only entries within a half-width of the pixel in every channel
        // can be; they are taken from the channel where that range is narrowest.
        const uchar* t = FSource + pos * 4;
        const float* w = &FWeight[pos * 3];
        int lo[3], hi[3], first[3], end[3], narrow = 0;
        for (int c = 0; c < 3; ++c) {
          const float half = std::sqrt(FBudget / w[c]);
          lo[c] = std::max(0, int(std::ceil(float(t[c]) - half)));
          hi[c] = std::min(255, int(float(t[c]) + half));
          first[c] = FStartAt[size_t(c)][size_t(lo[c])];
          end[c] = std::max(first[c], FStartAt[size_t(c)][size_t(hi[c]) + 1]);
          if (end[c] - first[c] < end[narrow] - first[narrow]) narrow = c;
        }
        const TEntry* order = FByChannel[size_t(narrow)].data();
        const unsigned span[3] = {unsigned(hi[0] - lo[0]), unsigned(hi[1] - lo[1]), unsigned(hi[2] - lo[2])};
        for (int i = first[narrow]; i < end[narrow]; ++i) {
          const TEntry e = order[i];
          if ((unsigned(e.Rgb[0] - lo[0]) > span[0]) | (unsigned(e.Rgb[1] - lo[1]) > span[1]) | (unsigned(e.Rgb[2] - lo[2]) > span[2])) continue;
          const int k = e.Index;
          const float dc = Cost(pos, k);
          if (dc > FBudget) continue;
          FVisits = 0;
          Search(k, pos + 1, 1, dc);
        }
        if (FBestLen == 0) {  // no entry within the budget: the diffused pixel
          FBestLen = 1;
          FBestNode = d[pos];
        }
      }
      // The path's nodes, first to last: the first may start a new string, the others
      // continue it.
      path.clear();
      for (int node = FBestNode, i = 0; i < FBestLen; ++i, node = lzw.Parent(node)) path.push_back(node);
      const int resets = lzw.Resets();
      for (auto p = path.rbegin(); p != path.rend(); ++p) {
        d[pos] = uint8_t(lzw.PixelOf(*p));
        if ((p == path.rbegin() && startsString) || lzw.Resets() != resets)
          lzw.Put(d[pos]);  // after a new start of the table the nodes are gone
        else
          lzw.Advance(*p);
        ++pos;
      }
    }
  }

 private:
  float Cost(size_t pos, int k) const {
    if (FKeep && (FKeep[pos] || k == FTrans)) return FKeep[pos] && k == FTrans ? 0.f : kNever;
    const float* p = FPalette[size_t(k)].data();
    const uchar* t = FSource + pos * 4;
    const float* w = &FWeight[pos * 3];
    return (p[0] - t[0]) * (p[0] - t[0]) * w[0] + (p[1] - t[1]) * (p[1] - t[1]) * w[1] + (p[2] - t[2]) * (p[2] - t[2]) * w[2];
  }
  // Depth first from 'node', which covers the pixels up to pos - 1: the longest way on
  // (the smaller summed error among equals), within a bounded number of nodes.
  void Search(int node, size_t pos, int len, float acc) {
    if (len > FBestLen || (len == FBestLen && acc < FBestCost)) {
      FBestLen = len;
      FBestCost = acc;
      FBestNode = node;
    }
    if (pos >= FPixels.size() || ++FVisits > kMaxVisits) return;
    for (int c = FTrace->FirstChild(node); c >= 0; c = FTrace->Sibling(c)) {
      const float dc = Cost(pos, FTrace->PixelOf(c));
      if (dc <= FBudget) Search(c, pos + 1, len + 1, acc + dc);
    }
  }

  static constexpr int kMaxVisits = 48;
  static constexpr float kNever = 1e30f;
  const float FBudget;
  std::vector<uint8_t>& FPixels;
  std::vector<std::array<float, 3>> FPalette;
  struct TEntry {
    uint8_t Rgb[3];
    uint8_t Index;
  };
  std::array<std::vector<TEntry>, 3> FByChannel;
  std::array<std::array<int, 257>, 3> FStartAt{};
  const uchar* FSource;  // R, G, B, A bytes, rows without gaps
  const std::vector<float>& FWeight;
  const uint8_t* FKeep;
  int FTrans;
  const TLzwTrace* FTrace = nullptr;
  int FVisits = 0, FBestLen = 0, FBestNode = -1;
  float FBestCost = 0;
};

// The SSIM of a reduced frame against its source, as ffmpeg's ssim filter measures it
// over the R, G and B planes: sums over 4 x 4 blocks, 8 x 8 windows of 2 x 2 blocks, 4
// pixels apart, the mean over all windows. The source's sums are taken once; each result
// costs one pass over its pixels. Kept pixels count as exact.
class TSsimScore {
 public:
  TSsimScore(const uchar* src, int w, int h, const uint8_t* keep) : FSrc(src), FW(w), FH(h), FBw(w / 4), FBh(h / 4), FKeep(keep) {}
  bool Usable() const { return FBw >= 2 && FBh >= 2; }
  double Score(const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette) const {
    return ScoreWith([&](size_t i) { return palette.data() + 3 * size_t(pixels[i]); });
  }
  // Against another picture of R, G, B, A bytes of the same size.
  double Score(const uchar* other) const {
    return ScoreWith([&](size_t i) { return other + 4 * i; });
  }

 private:
  // colour(i): the R, G, B bytes of the result's pixel i (row by row).
  template <class Colour>
  double ScoreWith(Colour colour) const {
    // per block and channel: sum of a, sum of b, sum of a^2 + b^2, sum of a*b
    std::vector<std::array<int32_t, 13>> blocks(size_t(FBw) * size_t(FBh));  // [12]: pixels written
    for (int y = 0; y < FBh * 4; ++y) {
      const uchar* s = FSrc + size_t(y) * size_t(FW) * 4;
      const size_t rowAt = size_t(y) * size_t(FW);
      const uint8_t* k = FKeep ? FKeep + rowAt : nullptr;
      std::array<int32_t, 13>* row = blocks.data() + size_t(y / 4) * size_t(FBw);
      for (int x = 0; x < FBw * 4; ++x) {
        std::array<int32_t, 13>& bl = row[x / 4];
        const bool kept = k && k[x];
        bl[12] += !kept;
        const uchar* e = kept ? s + 4 * x : colour(rowAt + size_t(x));
        for (int c = 0; c < 3; ++c) {
          const int32_t a = s[4 * x + c], b = e[c];
          bl[size_t(4 * c)] += a;
          bl[size_t(4 * c + 1)] += b;
          bl[size_t(4 * c + 2)] += a * a + b * b;
          bl[size_t(4 * c + 3)] += a * b;
        }
      }
    }
    constexpr double c1 = .01 * .01 * 255 * 255 * 64, c2 = .03 * .03 * 255 * 255 * 64 * 63;
    // Windows without a written pixel (frame differences) are left out: they show the
    // picture before, which this frame does not change.
    double total = 0;
    size_t windows = 0;
    for (int by = 0; by + 1 < FBh; ++by)
      for (int bx = 0; bx + 1 < FBw; ++bx) {
        const auto& p = blocks[size_t(by) * size_t(FBw) + size_t(bx)];
        const auto& q = blocks[size_t(by) * size_t(FBw) + size_t(bx) + 1];
        const auto& r = blocks[size_t(by + 1) * size_t(FBw) + size_t(bx)];
        const auto& t = blocks[size_t(by + 1) * size_t(FBw) + size_t(bx) + 1];
        if (p[12] + q[12] + r[12] + t[12] == 0) continue;
        ++windows;
        for (size_t c = 0; c < 3; ++c) {
          const double s1 = p[4 * c] + q[4 * c] + r[4 * c] + t[4 * c];
          const double s2 = p[4 * c + 1] + q[4 * c + 1] + r[4 * c + 1] + t[4 * c + 1];
          const double ss = p[4 * c + 2] + q[4 * c + 2] + r[4 * c + 2] + t[4 * c + 2];
          const double s12 = p[4 * c + 3] + q[4 * c + 3] + r[4 * c + 3] + t[4 * c + 3];
          const double vars = ss * 64 - s1 * s1 - s2 * s2, covar = s12 * 64 - s1 * s2;
          total += (2 * s1 * s2 + c1) * (2 * covar + c2) / ((s1 * s1 + s2 * s2 + c1) * (vars + c2));
        }
      }
    return windows ? total / (3.0 * double(windows)) : 1.0;
  }

  const uchar* FSrc;
  int FW, FH, FBw, FBh;
  const uint8_t* FKeep;
};

// The LZW-aware pass with a budget per frame (rate control): the largest budget found in
// at most three passes whose result keeps the frame's SSIM within 'margin' of
// Floyd-Steinberg's alone. The first pass takes the budget b0. Until a budget too large
// is known, the next one follows from the loss of SSIM, which grows about in proportion
// to the budget; once one is known on each side, from the line between the two. The
// Floyd-Steinberg pixels stay when no pass keeps the SSIM.
void lzwPass(const QImage& rgba, float b0, float margin, const uint8_t* keep, int trans, TGIFFrame& f) {
  const std::vector<float> weights = errorWeights(rgba);
  const TSsimScore score(rgba.constBits(), rgba.width(), rgba.height(), keep);
  if (margin <= 0 || !score.Usable()) {
    TLzwChooser(rgba, weights, b0, f.Palette, f.Pixels, keep, trans).Run();
    return;
  }
  const std::vector<uint8_t> diffused = f.Pixels;
  const double plain = score.Score(diffused, f.Palette);
  const double m = double(margin), target = plain - m;
  std::vector<uint8_t> trial;
  double lo = 0, sLo = plain, hi = -1, sHi = 0;  // the largest budget that keeps it, the smallest that does not
  double b = b0;
  for (int pass = 0; pass < 3; ++pass) {
    trial = diffused;
    TLzwChooser(rgba, weights, float(b), f.Palette, trial, keep, trans).Run();
    const double s = score.Score(trial, f.Palette);
    if (s >= target) {
      lo = b;
      sLo = s;
      f.Pixels.swap(trial);
      if (hi > 0 && sLo - target < 0.15 * m) break;  // close enough to the bound
    } else {
      hi = b;
      sHi = s;
    }
    if (hi < 0)
      b *= std::min(3.0, 0.9 * m / std::max(plain - s, m / 10));
    else if (lo == 0)
      b = hi * std::max(1.0 / 16, 0.85 * m / (plain - sHi));
    else
      b = lo + (hi - lo) * std::clamp((sLo - target) / (sLo - sHi), 0.1, 0.9);
  }
}

// keep (or null): pixels left transparent (alpha 0 in rgba), for frame differences.
void reduceColour(const QImage& rgba, const TGIFFrameSettings& s, const uint8_t* keep, TGIFFrame& f) {
  const int w = rgba.width(), h = rgba.height();
  std::vector<void*> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) rows[size_t(y)] = const_cast<uchar*>(rgba.constScanLine(y));  // liq only reads
  liq_attr* attr = liq_attr_create();
  if (!attr) throw std::bad_alloc();
  liq_set_max_colors(attr, 256);
  liq_set_speed(attr, 8);  // on our frames: much less time than the default 4, the same fidelity
  // The pixels' gamma as libimagequant weighs colour differences: nearer to plain RGB
  // values than its default 0.45 gives palettes closer to the frame in the SSIM of RGB
  // planes (on video frames 0.004 more at the same size; on the fractal as good).
  liq_image* img = liq_image_create_rgba_rows(attr, rows.data(), w, h, 0.7);
  liq_result* res = nullptr;
  liq_error err = img ? liq_image_quantize(img, attr, &res) : LIQ_OUT_OF_MEMORY;
  int trans = -1;
  if (err == LIQ_OK) {
    liq_set_dithering_level(res, std::clamp(s.DitherLevel, 0.f, 1.f));  // Floyd-Steinberg error diffusion
    f.Pixels.resize(size_t(w) * size_t(h));
    err = liq_write_remapped_image(res, img, f.Pixels.data(), f.Pixels.size());
  }
  if (err == LIQ_OK) {
    const liq_palette* pal = liq_get_palette(res);  // final after remapping
    f.Palette.resize(size_t(pal->count) * 3);
    for (unsigned i = 0; i < pal->count; ++i) {
      f.Palette[3 * i] = pal->entries[i].r;
      f.Palette[3 * i + 1] = pal->entries[i].g;
      f.Palette[3 * i + 2] = pal->entries[i].b;
      if (keep && trans < 0 && pal->entries[i].a == 0) trans = int(i);
    }
  }
  if (res) liq_result_destroy(res);
  if (img) liq_image_destroy(img);
  liq_attr_destroy(attr);
  if (err != LIQ_OK || f.Palette.empty()) {
    f.Error = QStringLiteral("A frame could not be reduced to 256 colours (error %1).").arg(int(err));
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
  if (s.Tolerance > 0) lzwPass(rgba, s.Tolerance, s.FidelityMargin, keep, trans, f);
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

namespace {

using TGifSink = std::function<bool(const char* data, int size)>;

int writeToSink(GifFileType* gif, const GifByteType* data, int len) {
  return (*static_cast<TGifSink*>(gif->UserData))(reinterpret_cast<const char*>(data), len) ? len : 0;
}

void gifCheck(int rc, GifFileType* gif) {
  if (rc != GIF_OK) throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(gif->Error))));
}

// A giflib writer into a byte array or any sink; closed (and freed) on every path.
struct TGifWriter {
  explicit TGifWriter(QByteArray& out)
      : TGifWriter(TGifSink([&out](const char* data, int size) {
          out.append(data, size);
          return true;
        })) {}
  explicit TGifWriter(TGifSink sink) : Sink(std::move(sink)) {
    int err = 0;
    Gif = EGifOpen(&Sink, writeToSink, &err);
    if (!Gif) throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
  }
  ~TGifWriter() {
    if (Gif) EGifCloseFile(Gif, nullptr);
  }
  TGifWriter(const TGifWriter&) = delete;
  TGifWriter& operator=(const TGifWriter&) = delete;
  // Writes the trailer; throws when giflib fails.
  void Close() {
    int err = 0;
    GifFileType* g = Gif;
    Gif = nullptr;
    if (EGifCloseFile(g, &err) != GIF_OK)
      throw KcError(QStringLiteral("The GIF image could not be encoded: %1.").arg(QString::fromUtf8(GifErrorString(err))));
  }
  TGifSink Sink;  // giflib holds its address
  GifFileType* Gif = nullptr;
};

// The local colour table of a frame: the next power of two entries (2 at least), padded with black.
ColorMapObject* makeColorMap(const TGIFFrame& f) {
  const int count = int(f.Palette.size() / 3);
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  if (!map) throw std::bad_alloc();
  for (int i = 0; i < (1 << bits); ++i) {
    GifColorType c{0, 0, 0};
    if (i < count) c = {f.Palette[3 * size_t(i)], f.Palette[3 * size_t(i) + 1], f.Palette[3 * size_t(i) + 2]};
    map->Colors[i] = c;
  }
  return map;
}

// Compresses the frame's pixels with giflib on its own, so frames can be compressed at the
// same time; keeps the data sub-blocks (each with its length byte) for the stream.
void compressFrame(TGIFFrame& f) {
  QByteArray out;
  TGifWriter writer(out);
  GifFileType* gif = writer.Gif;
  gifCheck(EGifPutScreenDesc(gif, f.Width, f.Height, 8, 0, nullptr), gif);
  ColorMapObject* map = makeColorMap(f);
  const int rc = EGifPutImageDesc(gif, 0, 0, f.Width, f.Height, false, map);
  GifFreeMapObject(map);
  gifCheck(rc, gif);
  for (int y = 0; y < f.Height; ++y)
    gifCheck(EGifPutLine(gif, const_cast<GifPixelType*>(f.Pixels.data() + size_t(y) * size_t(f.Width)), f.Width), gif);
  writer.Close();
  // Header (6) and screen descriptor (7), then the image: ',' and 9 bytes, the colour
  // table, the code size, the sub-blocks up to a zero length, and the trailer.
  qsizetype at = 13;
  if (out.size() < at + 12 || out[at] != ',') throw KcError(QStringLiteral("The GIF image could not be encoded."));
  const uchar packed = uchar(out[at + 9]);
  at += 10 + ((packed & 0x80) ? 3 * (1 << ((packed & 7) + 1)) : 0) + 1;
  const qsizetype begin = at;
  while (at < out.size() && out[at] != 0) at += 1 + uchar(out[at]);
  if (at >= out.size()) throw KcError(QStringLiteral("The GIF image could not be encoded."));
  f.Compressed = out.mid(begin, at - begin);
}

}  // namespace

TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameDelta* delta) {
  TGIFFrame f;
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
      f.Error = QStringLiteral("A frame could not be prepared for the GIF image.");
      return f;
    }
    QImage rgba = opaqueRGBA(sized);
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
        compressFrame(f);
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
      reduceColour(rgba, s, keep, f);
    if (f.Error.isEmpty() && s.Transparent && !delta) {
      f.Transparent = true;
      f.TransIndex = f.Pixels[size_t(s.Height - 1) * size_t(s.Width)];  // the lower-left pixel
    }
    if (f.Error.isEmpty()) {
      compressFrame(f);
      std::vector<uint8_t>().swap(f.Pixels);  // only the compressed data is kept
    }
  } catch (const std::bad_alloc&) {
    f.Pixels.clear();
    f.Error = QStringLiteral("There is not enough memory to build the GIF image.");
  } catch (const KcError& e) {
    f.Error = e.Text;
  }
  return f;
}

TGIFFrameDelta GIFFrameDelta(const QImage& frame, QImage& reference) {
  const int w = frame.width(), h = frame.height();
  TGIFFrameDelta d;
  if (reference.size() != frame.size() || reference.format() != frame.format()) {  // the first frame: all of it
    reference = frame.copy();
    d.Width = w;
    d.Height = h;
    d.Keep.assign(size_t(w) * size_t(h), 0);
    return d;
  }
  // A pixel has changed when its colour differs from the one last written there by more
  // than a weighted error that viewers do not see: errors weigh most in channels near 0
  // and in flat areas, as in the colour reduction.
  constexpr float kUnseen = 0.5f;
  float weight[256];
  for (int v = 0; v < 256; ++v) weight[v] = meanWeight(float(v)) + 1.f / kStructureC;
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
      if (e > kUnseen) {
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

double GIFPictureSSIM(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage ra = opaqueRGBA(a), rb = opaqueRGBA(b);
  const TSsimScore score(ra.constBits(), ra.width(), ra.height(), nullptr);
  if (!score.Usable()) return 0;
  return score.Score(rb.constBits());
}

qint64 GIFFrameBytes(const TGIFFrame& f) {
  int bits = 1;
  while ((1 << bits) < int(f.Palette.size() / 3)) ++bits;
  return 8 + 10 + 3 * (qint64(1) << bits) + 1 + f.Compressed.size() + 1;
}

qint64 GIFStreamBytes(int32_t loops) { return 6 + 7 + (GIFRepeatCount(loops) >= 0 ? 19 : 0) + 1; }

int GIFRepeatCount(int32_t loops) {
  if (loops == 1) return -1;
  if (loops <= 0) return 0;  // 0: without end (the boxes cannot give a negative number)
  return std::min(loops - 1, 65535);
}

// ---- the builder ------------------------------------------------------------------------

TVLGIF::TVLGIF(QWidget* owner) : FOwner(owner) { Workers = std::max(1, QThread::idealThreadCount()); }

TVLGIF::~TVLGIF() {
  for (auto& j : FJobs) j.waitForFinished();  // workers hold nothing of ours but their results
}

QString TVLGIF::EmptyGIFMessage() {
  return QStringLiteral("Cannot save empty GIF, please contact author (%1)!").arg(SupportEmail());
}

void TVLGIF::AddFrame(const QImage& Frame) {
  if (GIFWidth <= 0 || GIFHeight <= 0 || GIFWidth > 65535 || GIFHeight > 65535)
    throw KcError(QStringLiteral("The GIF width and height must be whole numbers from 1 to 65535."));
  if (Frame.isNull()) throw KcError(QStringLiteral("An empty frame cannot be added to the GIF image."));
  TGIFFrameSettings s{GIFWidth, GIFHeight, FGrayscale, Transparent, Delay, Tolerance, DitherLevel, FidelityMargin};
  if (FJobs.empty()) FRepeatCount = GIFRepeatCount(Loops);
  FWrittenSize = -1;
  // Frame differences: which pixels changed is found here, in order, from the source
  // colours alone, so the frames can still be reduced at the same time.
  QImage frame = Frame;
  std::shared_ptr<TGIFFrameDelta> delta;
  if (FrameDifferences && !Transparent) {
    frame = opaqueRGBA((Frame.width() != GIFWidth || Frame.height() != GIFHeight) ? StretchNearest(Frame, GIFWidth, GIFHeight) : Frame);
    if (frame.isNull()) throw KcError(QStringLiteral("A frame could not be prepared for the GIF image."));
    delta = std::make_shared<TGIFFrameDelta>(GIFFrameDelta(frame, FReference));
  }
  auto reduce = [frame, s, delta] { return ReduceGIFFrame(frame, s, delta.get()); };
  if (Workers <= 1) {
    FJobs.push_back(QtFuture::makeReadyFuture(reduce()));
    CollectUpTo(FJobs.size() - 1);
    return;
  }
  if (!FPool) {
    FPool = std::make_unique<QThreadPool>();
    FPool->setMaxThreadCount(Workers);
  }
  // The copy shares the caller's pixels until either side writes; the worker only reads.
  FJobs.push_back(QtConcurrent::run(FPool.get(), reduce));
  // Keep at most Workers frames in work, so that the caller's progress means something
  // and only a few full-colour frames wait in memory.
  if (FJobs.size() - FFrames.size() > size_t(Workers)) CollectUpTo(FJobs.size() - 1 - size_t(Workers));
}

void TVLGIF::CollectUpTo(size_t i) {
  while (FFrames.size() <= i && FFrames.size() < FJobs.size()) {
    QFuture<TGIFFrame>& job = FJobs[FFrames.size()];
    job.waitForFinished();
    FFrames.push_back(job.takeResult());
    job = QFuture<TGIFFrame>();
    if (!FFrames.back().Error.isEmpty()) {
      const QString e = FFrames.back().Error;
      throw KcError(e);
    }
  }
}

void TVLGIF::CollectAll() {
  if (!FJobs.empty()) CollectUpTo(FJobs.size() - 1);
}

const TGIFFrame& TVLGIF::Frame(int i) {
  CollectUpTo(size_t(i));
  return FFrames.at(size_t(i));
}

QByteArray TVLGIF::Encode() {
  CollectAll();
  QByteArray out;
  out.reserve(int(std::min<size_t>(FFrames.size() * size_t(GIFWidth) * size_t(GIFHeight) / 2 + 1024, 512u << 20)));
  EncodeTo([&out](const char* data, int size) {
    out.append(data, size);
    return true;
  });
  return out;
}

void TVLGIF::EncodeTo(const std::function<bool(const char* data, int size)>& write) {
  CollectAll();
  TGifWriter writer(write);
  GifFileType* gif = writer.Gif;
  EGifSetGifVersion(gif, true);
  const int sw = FFrames.empty() ? std::max(GIFWidth, 1) : FFrames[0].Left + FFrames[0].Width;
  const int sh = FFrames.empty() ? std::max(GIFHeight, 1) : FFrames[0].Top + FFrames[0].Height;
  gifCheck(EGifPutScreenDesc(gif, sw, sh, 8, 0, nullptr), gif);
  for (size_t n = 0; n < FFrames.size(); ++n) {
    const TGIFFrame& f = FFrames[n];
    if (n == 0 && FRepeatCount >= 0) {
      static const char app[] = "NETSCAPE2.0";
      const GifByteType sub[3] = {1, GifByteType(FRepeatCount & 0xff), GifByteType((FRepeatCount >> 8) & 0xff)};
      gifCheck(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), gif);
      gifCheck(EGifPutExtensionBlock(gif, 11, app), gif);
      gifCheck(EGifPutExtensionBlock(gif, 3, sub), gif);
      gifCheck(EGifPutExtensionTrailer(gif), gif);
    }
    GraphicsControlBlock gcb;
    gcb.DisposalMode = f.KeepPrevious ? DISPOSE_DO_NOT : DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = f.DelayCs;
    gcb.TransparentColor = f.Transparent ? f.TransIndex : NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLen = EGifGCBToExtension(&gcb, ext);
    if (!f.Transparent) ext[3] = 0;  // the index stays 0 without transparency
    gifCheck(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(extLen), ext), gif);

    // The image descriptor, the colour table and the code size, then the data compressed
    // when the frame was added.
    ColorMapObject* map = makeColorMap(f);
    const int rc = EGifPutImageDesc(gif, f.Left, f.Top, f.Width, f.Height, false, map);
    GifFreeMapObject(map);  // EGifPutImageDesc keeps its own copy
    gifCheck(rc, gif);
    const auto* data = reinterpret_cast<const GifByteType*>(f.Compressed.constData());
    for (qsizetype at = 0; at < f.Compressed.size(); at += 1 + data[at]) gifCheck(EGifPutCodeNext(gif, data + at), gif);
    gifCheck(EGifPutCodeNext(gif, nullptr), gif);
  }
  writer.Close();
}

qint64 EstimateGIFSize(const std::vector<QImage>& frames, const TVLGIF& like, int step, const std::atomic<bool>* cancel) {
  const size_t n = frames.size();
  const qint64 around = GIFStreamBytes(like.Loops);
  if (n == 0) return around;
  if (like.GIFWidth <= 0 || like.GIFHeight <= 0 || like.GIFWidth > 65535 || like.GIFHeight > 65535) return -1;
  step = std::max(1, step);
  const TGIFFrameSettings s{like.GIFWidth, like.GIFHeight, like.Grayscale(), like.Transparent, like.Delay, like.Tolerance, like.DitherLevel,
                            like.FidelityMargin};
  const bool differences = like.FrameDifferences && !like.Transparent;
  auto cancelled = [cancel] { return cancel && cancel->load(); };
  auto sized = [&](size_t i) {
    const QImage& f = frames[i];
    return opaqueRGBA((f.width() != s.Width || f.height() != s.Height) ? StretchNearest(f, s.Width, s.Height) : f);
  };
  auto bytesOf = [](const TGIFFrame& f) {
    if (!f.Error.isEmpty()) throw KcError(f.Error);
    return GIFFrameBytes(f);
  };
  if (!differences) {
    qint64 bytes = 0, count = 0;
    for (size_t i = 0; i < n; i += size_t(step)) {
      if (cancelled()) return -1;
      bytes += bytesOf(ReduceGIFFrame(frames[i], s));
      ++count;
    }
    return around + qint64(std::llround(double(bytes) / double(count) * double(n)));
  }
  // The first frame is written whole, every later one as what changed. Which pixels
  // changed is followed through all frames (it is cheap), so each sample is reduced with
  // the same rectangle and kept pixels as in the file, and the data of the frames between
  // the samples is scaled by how much of each is written: its changed pixels, and its
  // kept ones (runs of the transparent entry) at an eighth.
  QImage reference;
  qint64 total = around;
  double overhead = 0, data = 0, sampledWeight = 0, allWeight = 0;
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (cancelled()) return -1;
    const QImage frame = sized(i);
    const TGIFFrameDelta delta = GIFFrameDelta(frame, reference);
    if (i == 0) {
      total += bytesOf(ReduceGIFFrame(frame, s, &delta));
      continue;
    }
    const qint64 kept = std::count(delta.Keep.begin(), delta.Keep.end(), uint8_t(1));
    const double weight = double(qint64(delta.Keep.size()) - kept) + double(kept) / 8;
    allWeight += weight;
    if ((i - 1) % size_t(step) == 0) {
      const TGIFFrame f = ReduceGIFFrame(frame, s, &delta);
      const qint64 b = bytesOf(f);
      overhead += double(b - f.Compressed.size());
      data += double(f.Compressed.size());
      sampledWeight += weight;
      ++count;
    }
  }
  if (count > 0) {
    const double perWeight = sampledWeight > 0 ? data / sampledWeight : 0;
    const double dataAll = sampledWeight > 0 ? allWeight * perWeight : data / count * double(n - 1);
    total += qint64(std::llround(overhead / count * double(n - 1) + dataAll));
  }
  return total;
}

qint64 TVLGIF::EncodedSize() {
  if (FWrittenSize < 0) FWrittenSize = Encode().size();
  return FWrittenSize;
}

bool TVLGIF::SaveToDisk() {
  if (FJobs.empty()) {
    ErrorBox(FOwner, EmptyGIFMessage(), QStringLiteral("Error"));
    return false;
  }
  // Streamed into a new file beside the target through a small buffer, and renamed over
  // the target only when all of it is on the disk: an old file is replaced whole or not at all.
  TAtomicFile file(NativeGIFFileName());
  const auto fail = [&] {
    return KcError(QStringLiteral("The GIF file %1 could not be written: %2.")
                       .arg(QDir::toNativeSeparators(file.FileName()), file.ErrorString()));
  };
  if (!file.Open()) throw fail();
  QByteArray buffer;
  constexpr qsizetype kBufferSize = 1 << 16;
  buffer.reserve(kBufferSize);
  try {
    EncodeTo([&](const char* data, int size) {
      if (buffer.size() + size > kBufferSize) {
        if (!file.Write(buffer)) return false;
        buffer.resize(0);  // keeps its room
      }
      buffer.append(data, size);
      return true;
    });
  } catch (const KcError&) {
    if (file.Error()) throw fail();  // the disk's reason rather than giflib's "write failed"
    throw;
  }
  if (!file.Write(buffer) || !file.Commit()) throw fail();
  FWrittenSize = file.BytesWritten();
  return true;
}

QByteArray TVLGIF::NativeGIFFileName() const {
  return GIFFileNameBytes.isEmpty() ? QFile::encodeName(GIFFileName) : GIFFileNameBytes;
}

// ---- the preview page -------------------------------------------------------------------

namespace {

const char* const kPreviewTemplate[49] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
    "<meta http-equiv=\"expires\" content=\"0\" />",
    "<meta http-equiv=\"cache-control\" content=\"no-cache\" />",
    "<meta http-equiv=\"pragma\" content=\"no-cache\" />",
    "<title>GIF Image Preview</title>",
    "<style>",
    "body {background-color:#EAF2EE; font-family: Tahoma, Helvetica, sans-serif; font-size: 14px; color: #555555; line-height: 200%;}",
    "table {background-color: #EAF2EE; border: 3px solid #D3E0DC; border-spacing: 2px;}",
    ".title { text-align:right; font-weight: bold; width: 200px; background-color: #D3E0DC; padding-right: 10px;}",
    ".content { text-align: left; background-color: #D3E0DC; padding-left: 10px;}",
    ".style1 {color: #FF0000; font-size: 16px;}",
    "</style>",
    "</head>",
    "<body>",
    "<table width=\"70%\" height=\"{{GIFTableName}}\" align=\"center\">",
    "    <tr><td align=\"center\"><img src=\"file:///{{GIFName}}\"></td></tr>",
    "</table><br />",
    "<table width=\"70%\" align=\"center\">",
    "    <tr>",
    "        <td class=\"title\">File Name:</td>",
    "        <td class=\"content\">{{GIFName}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">File Size:</td>",
    "        <td class=\"content\">{{GIFSize}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Width:</td>",
    "        <td class=\"content\">{{GIFWidth}}  pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Height:</td>",
    "        <td class=\"content\">{{GIFHeight}} Pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Loop:</td>",
    "        <td class=\"content\">{{GIFLoops}} times  (0 means loop forever)</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Total Frames:</td>",
    "        <td class=\"content\">{{GIFTotalFrames}}</td>",
    "    </tr>",
    "</table>",
    "",
    "</body>",
    "</html>",
};

}  // namespace

QStringList GIFPreviewLines(const QString& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount) {
  return GIFPreviewLines(QFile::encodeName(gifFileName), sizeText, width, height, loops, frameCount);
}

QString LocalFileUrl(const QByteArray& path) {
  QByteArray absolute = path;
  if (!absolute.startsWith('/')) absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
  // The file system's bytes, percent-encoded, so a name that is not UTF-8 still leads to
  // its file; the characters a URL path may carry as they are stay as they are.
  return QStringLiteral("file://") + QString::fromLatin1(absolute.toPercentEncoding("/!$&'()*+,;=:@"));
}

QStringList GIFPreviewLines(const QByteArray& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount) {
  // The picture's source is the file's URL (percent-encoded bytes, one "file://" before
  // the absolute path); the name shown is escaped, so no file name can add markup.
  const QString url = LocalFileUrl(gifFileName).toHtmlEscaped();
  const QString shown = QFile::decodeName(gifFileName).toHtmlEscaped();
  const struct {
    const char* key;
    QString value;
  } values[] = {
      {"file:///{{GIFName}}", url},
      {"{{GIFTableName}}", QString::number(qint64(height) + 30)},
      {"{{GIFName}}", shown},
      {"{{GIFSize}}", sizeText.toHtmlEscaped()},
      {"{{GIFWidth}}", QString::number(width)},
      {"{{GIFHeight}}", QString::number(height)},
      {"{{GIFLoops}}", QString::number(loops)},
      {"{{GIFTotalFrames}}", QString::number(frameCount)},
  };
  QStringList lines;
  // One pass over each template line: a value put in is never searched again.
  for (const char* t : kPreviewTemplate) {
    const QString tl = QString::fromUtf8(t);
    QString line;
    for (qsizetype i = 0; i < tl.size();) {
      bool hit = false;
      for (const auto& v : values) {
        const QLatin1String key(v.key);
        if (QStringView(tl).mid(i).startsWith(key, Qt::CaseInsensitive)) {
          line += v.value;
          i += key.size();
          hit = true;
          break;
        }
      }
      if (!hit) line += tl[i++];
    }
    lines << line;
  }
  return lines;
}

QString GIFPreviewFolder() {
  const QString base = GetTempFolder();
  const QByteArray dir = QFile::encodeName(base + QStringLiteral("kinoclip-%1").arg(getuid()));
  // Ours only when it is a real folder (not a link), owned by us and closed to others.
  const auto ours = [](const QByteArray& p) {
    struct stat st;
    return lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
  };
  if (mkdir(dir.constData(), 0700) == 0 || (errno == EEXIST && ours(dir))) {
    if (ours(dir)) return QFile::decodeName(dir) + QLatin1Char('/');
  }
  // The usual name is taken by something that is not ours: a new private folder instead.
  QByteArray tmpl = QFile::encodeName(base + QStringLiteral("kinoclip-XXXXXX"));
  if (mkdtemp(tmpl.data())) return QFile::decodeName(tmpl) + QLatin1Char('/');
  throw KcError(QStringLiteral("No private folder for the preview page could be made in %1.").arg(QDir::toNativeSeparators(base)));
}

QString GIFSizeText(TVLGIF& GIF) { return GIFSizeText(GIF.EncodedSize()); }

QString TVLGIF::MakeGIFPreview() {
  const QString page = GIFPreviewFolder() + QStringLiteral("GIF-Preview.html");
  const QStringList lines = GIFPreviewLines(NativeGIFFileName(), GIFSizeText(*this), GIFWidth, GIFHeight, Loops, FrameCount());
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
  TAtomicFile file(page);
  if (!file.Open() || !file.Write(bytes) || !file.Commit())
    throw KcError(QStringLiteral("The preview page %1 could not be written: %2.").arg(QDir::toNativeSeparators(page), file.ErrorString()));
  ShellOpen(FOwner, page);
  return page;
}
