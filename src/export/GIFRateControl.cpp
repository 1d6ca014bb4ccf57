// The rate control of the colour reduction: the LZW encoder's string table followed while
// pixels are chosen again within an error budget, and the choice of that budget per frame
// from the SSIM of the result.
#include "export/GIFRateControl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "export/GIFFrameReduction.h"

using namespace gif_detail;

namespace {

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
  // How many pixels the longest string of the table through node goes on after it.
  int Height(int node) const { return FHeight[size_t(node)]; }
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
      FHeight[size_t(FNext)] = 0;
      // the strings the new one continues reach one pixel further each, up to one that already does
      for (int q = FCurrent, h = 1; q >= 0 && FHeight[size_t(q)] < h; q = FNodes[size_t(q)].Parent, ++h) FHeight[size_t(q)] = int16_t(h);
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
    FHeight.assign(4096, 0);
    FNext = (1 << FFirst) + 2;
  }
  int FFirst;
  int FNext = 0;
  int FCurrent = -1;
  int FResets = 0;
  std::vector<TNode> FNodes;
  std::vector<int16_t> FHeight;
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
          // An entry whose strings in the table cannot reach the best length found so far
          // (or reach it only with no less error) cannot win: it is left out unsearched.
          const int reach = 1 + lzw.Height(k);
          if (reach < FBestLen) continue;
          const float dc = Cost(pos, k);
          if (dc > FBudget || (reach == FBestLen && dc >= FBestCost)) continue;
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

// How far apart the SSIM of two frames' remapped pixels may lie for the second to start
// from the first one's budget.
constexpr double kSameScene = 0.01;
// The largest budget handed on to the next frame, in multiples of b0.
constexpr double kMostBudget = 64;

}  // namespace

namespace gif_detail {

TGIFBudgetHint LzwAwarePass(const QImage& rgba, float b0, float margin, const uint8_t* keep, int trans, TGIFFrame& f, const TGIFBudgetHint& before) {
  const std::vector<float> weights = ErrorWeights(rgba);
  const TSsimScore score(rgba.constBits(), rgba.width(), rgba.height(), keep);
  if (margin <= 0 || !score.Usable()) {
    TLzwChooser(rgba, weights, b0, f.Palette, f.Pixels, keep, trans).Run();
    return {};
  }
  const std::vector<uint8_t> diffused = f.Pixels;
  const double plain = score.Score(diffused, f.Palette);
  // With frame differences only the windows that hold written pixels are scored, so the
  // margin holds for them as it does for a whole frame (taken in proportion to the pixels
  // written instead, it left the rectangles of footage noisier and larger than whole frames).
  const double m = double(margin);
  // The loss of SSIM grows with the budget about as a power of it, steeply on some frames
  // (a budget twice as large may lose ten times as much): the next budget follows from the
  // power law through the two passes nearest to the aim, a little inside the margin;
  // without a pass on each side of it the power is taken as 2 upwards and 1 downwards. A
  // pass that lands between 0.7 and 1 times the margin ends the search.
  const double aim = 0.9 * m;
  std::vector<uint8_t> trial;
  double lo = 0, lLo = 0, hi = -1, lHi = 0;  // the largest budget that keeps the target and its loss; the smallest that does not
  // A frame of the same scene as the one before starts where that one ended.
  double b = before.Budget > 0 && std::abs(before.Plain - plain) <= kSameScene ? before.Budget : b0;
  for (int pass = 0; pass < 3; ++pass) {
    trial = diffused;
    TLzwChooser(rgba, weights, float(b), f.Palette, trial, keep, trans).Run();
    const double loss = std::max(plain - score.Score(trial, f.Palette), 1e-6);
    if (loss <= m) {
      lo = b;
      lLo = loss;
      f.Pixels.swap(trial);
      if (loss >= 0.7 * m) return {float(lo), plain};  // close enough to the bound
    } else {
      hi = b;
      lHi = loss;
    }
    double k = lo > 0 ? 2 : 1;  // a guess on the safe side: smaller steps up, larger ones down
    if (lo > 0 && hi > 0) k = std::clamp(std::log(lHi / lLo) / std::log(hi / lo), 1.0, 8.0);
    const double from = lo > 0 ? lo : hi, lossFrom = lo > 0 ? lLo : lHi;
    b = from * std::pow(aim / lossFrom, 1 / k);
    if (hi < 0)
      b = std::min(b, 4 * lo);
    else if (lo == 0)
      b = std::max(b, hi / 16);
    else
      b = std::clamp(b, lo + 0.1 * (hi - lo), lo + 0.9 * (hi - lo));
  }
  // No pass landed close below the bound: the next frame goes on with the budget that
  // would have been tried next. Where no budget loses anything (flat frames, one after the
  // other) that grows fourfold a pass without end; it stops far beyond any budget a frame
  // with detail keeps.
  return {float(std::min(b, kMostBudget * double(b0))), plain};
}

}  // namespace gif_detail

double GIFPictureSSIM(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 0;
  const QImage ra = OpaqueRGBA(a), rb = OpaqueRGBA(b);
  const TSsimScore score(ra.constBits(), ra.width(), ra.height(), nullptr);
  if (!score.Usable()) return 0;
  return score.Score(rb.constBits());
}
