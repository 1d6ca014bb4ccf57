// Floyd-Steinberg error diffusion onto a palette in libimagequant's colour space, with the
// nearest entries found through cells of colours.
#include "export/GIFPaletteDiffusion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <QtGlobal>
#include <cstdio>

namespace gif_detail {

namespace {

// The grid: kFine cells a side from kGridLow, in blocks of kBlock cells a side (a block
// is set up on first use). A cell where more than kLeafEntries entries can be nearest is
// split in eight, up to kLevels times, down to kFine << kLevels cells a side ("units").
// Diffused colours stay within -0.1 to 1.1 (see dithered() below); the grid covers a bit
// more, and a colour outside it is compared with every entry.
constexpr int kFine = 64, kBlock = 8, kBlocks = kFine / kBlock, kBlockCells = kBlock * kBlock * kBlock;
constexpr int kLevels = 2, kLeafEntries = 4;
constexpr float kGridLow = -0.125f, kUnitsPerValue = float(kFine << kLevels) / 1.25f;
constexpr double kUnitSide = 1.25 / double(kFine << kLevels);
constexpr float kInsideLow = -0.12f, kInsideHigh = 1.12f;
// Each cell's box is widened by this much for choosing its entries, far more than the
// rounding of the cell index; and an entry is left out of a cell only where it is farther
// than another by more than kDistanceMargin (squared), far more than the rounding of the
// distances. So a colour's nearest entry is always among its cell's.
constexpr double kBoxMargin = 1e-5, kDistanceMargin = 1e-5;

// The squared distance as libimagequant computes it for opaque colours (its SSE sum: green
// plus red and blue), so that near-ties fall the same way.
inline float distance(const float* p, const float* c) {
  const float dr = p[0] - c[0], dg = p[1] - c[1], db = p[2] - c[2];
  return dg * dg + (dr * dr + db * db);
}

}  // namespace

TNearestPaletteEntry::TNearestPaletteEntry(const std::vector<float>& rgb) : FRgb(rgb), FBlocks(size_t(kBlocks) * kBlocks * kBlocks, -1) {
  FAll.resize(FRgb.size() / 3);
  for (size_t i = 0; i < FAll.size(); ++i) FAll[i] = int32_t(i);
}

TNearestPaletteEntry::TSpan TNearestPaletteEntry::fill(const int32_t* from, int n, const int lo[3], int units) {
  double boxLo[3], boxHi[3], centre[3];
  for (int c = 0; c < 3; ++c) {
    boxLo[c] = double(kGridLow) + double(lo[c]) * kUnitSide - kBoxMargin;
    boxHi[c] = double(kGridLow) + double(lo[c] + units) * kUnitSide + kBoxMargin;
    centre[c] = 0.5 * (boxLo[c] + boxHi[c]);
  }
  // First the entries that come no nearer to the box than the farthest point of the box is
  // from the entry whose farthest point is nearest, nearest to the box's centre first.
  double bound = std::numeric_limits<double>::max();
  FNear.resize(size_t(n));
  for (int k = 0; k < n; ++k) {
    const float* e = FRgb.data() + 3 * size_t(from[k]);
    double dn = 0, df = 0;
    for (int c = 0; c < 3; ++c) {
      const double v = e[c];
      const double nearGap = v < boxLo[c] ? boxLo[c] - v : v > boxHi[c] ? v - boxHi[c] : 0.0;
      const double farGap = std::max(v - boxLo[c], boxHi[c] - v);
      dn += nearGap * nearGap;
      df += farGap * farGap;
    }
    FNear[size_t(k)] = dn;
    bound = std::min(bound, df);
  }
  FOrder.clear();
  for (int k = 0; k < n; ++k)
    if (FNear[size_t(k)] <= bound + kDistanceMargin) {
      const float* e = FRgb.data() + 3 * size_t(from[k]);
      double dc = 0;
      for (int c = 0; c < 3; ++c) dc += (e[c] - centre[c]) * (e[c] - centre[c]);
      FOrder.push_back({dc, from[k]});
    }
  std::sort(FOrder.begin(), FOrder.end());
  // Then an entry is dropped where one already kept is nearer to every point of the box:
  // the box lies wholly on that entry's side of the plane halfway between the two.
  FPick.clear();  // from may point into FCandidates, which grows below
  for (const auto& [dc, k] : FOrder) {
    const float* e = FRgb.data() + 3 * size_t(k);
    bool dominated = false;
    for (const int32_t j : FPick) {
      const float* f = FRgb.data() + 3 * size_t(j);
      // |q - e|^2 - |q - f|^2 = |e|^2 - |f|^2 - 2 q.(e - f), least at the box's corner where q.(e - f) is largest
      double most = 0, rhs = 0;
      for (int c = 0; c < 3; ++c) {
        const double d = double(e[c]) - double(f[c]);
        most += d * (d > 0 ? boxHi[c] : boxLo[c]);
        rhs += double(e[c]) * double(e[c]) - double(f[c]) * double(f[c]);
      }
      if (rhs - 2.0 * most > kDistanceMargin) {
        dominated = true;
        break;
      }
    }
    if (!dominated) FPick.push_back(k);
  }
  std::sort(FPick.begin(), FPick.end());  // on an exact tie the lower index, as among all entries
  const TSpan sp{int32_t(FCandidates.size()), int32_t(FPick.size())};
  FCandidates.insert(FCandidates.end(), FPick.begin(), FPick.end());
  return sp;
}

int TNearestPaletteEntry::findAmong(const int32_t* k, int n, const float* c, int guess) const {
  int best = k[0];
  float bestD = std::numeric_limits<float>::infinity();
  for (int i = 0; i < n; ++i) {
    const float d = distance(FRgb.data() + 3 * size_t(k[i]), c);
    if (d < bestD || (d == bestD && k[i] == guess)) bestD = d, best = k[i];
  }
  return best;
}

int TNearestPaletteEntry::Find(const float* c, int guess) {
  if (!(c[0] >= kInsideLow && c[0] <= kInsideHigh && c[1] >= kInsideLow && c[1] <= kInsideHigh && c[2] >= kInsideLow && c[2] <= kInsideHigh))
    return findAmong(FAll.data(), int(FAll.size()), c, guess);
  int u[3], f[3];
  for (int i = 0; i < 3; ++i) {
    u[i] = std::clamp(int((c[i] - kGridLow) * kUnitsPerValue), 0, (kFine << kLevels) - 1);
    f[i] = u[i] >> kLevels;
  }
  const size_t block = size_t(((f[0] / kBlock) * kBlocks + f[1] / kBlock) * kBlocks + f[2] / kBlock);
  int32_t b = FBlocks[block];
  if (b < 0) {
    // A new block: the entries that can be nearest somewhere in it, for its cells to choose from.
    const int lo[3] = {(f[0] / kBlock * kBlock) << kLevels, (f[1] / kBlock * kBlock) << kLevels, (f[2] / kBlock * kBlock) << kLevels};
    const TSpan sp = fill(FAll.data(), int(FAll.size()), lo, kBlock << kLevels);
    b = FBlocks[block] = int32_t(FBlockNodes.size());
    FBlockNodes.push_back({int32_t(FCells.size()), -1, sp.Start, sp.Count});
    FCells.resize(FCells.size() + kBlockCells);
  }
  size_t node = size_t(FBlockNodes[size_t(b)].Start) + size_t(((f[0] % kBlock) * kBlock + f[1] % kBlock) * kBlock + f[2] % kBlock);
  TSpan parent = {FBlockNodes[size_t(b)].ListStart, FBlockNodes[size_t(b)].ListCount};
  static const bool approx = qEnvironmentVariableIntValue("KC_GIF_APPROX") == 1;
  if (approx) {
    TNode& n = FCells[node];
    if (n.Count == 0) {
      float centre[3];
      for (int i = 0; i < 3; ++i) centre[i] = float(double(kGridLow) + (double(f[i]) + 0.5) * kUnitSide * double(1 << kLevels));
      n.Start = findAmong(FCandidates.data() + parent.Start, parent.Count, centre, -1);
      n.Count = 1;
    }
    return n.Start;
  }
  int lo[3] = {f[0] << kLevels, f[1] << kLevels, f[2] << kLevels}, units = 1 << kLevels;
  for (;;) {
    if (FCells[node].Count == 0) {
      const TSpan sp = fill(FCandidates.data() + parent.Start, parent.Count, lo, units);
      if (sp.Count > kLeafEntries && units > 1) {
        // split in eight, to be filled on first use
        FCells[node] = {int32_t(FCells.size()), -1, sp.Start, sp.Count};
        FCells.resize(FCells.size() + 8);
      } else {
        FCells[node] = {sp.Start, sp.Count, 0, 0};
      }
    }
    const TNode& n = FCells[node];
    if (n.Count > 0) {
      if (n.Count == 1) return FCandidates[size_t(n.Start)];
      return findAmong(FCandidates.data() + n.Start, n.Count, c, guess);
    }
    parent = {n.ListStart, n.ListCount};
    units >>= 1;
    int child = 0;
    for (int i = 0; i < 3; ++i)
      if (u[i] & units) child |= 4 >> i, lo[i] += units;
    node = size_t(n.Start) + size_t(child);
  }
}


TNearestByNeighbours::TNearestByNeighbours(const std::vector<float>& rgb) : FRgb(rgb), FN(int(rgb.size() / 3)) {
  const size_t n = size_t(FN);
  FK = std::min(FN, kNeighbours);
  FList.resize(n * size_t(FK));
  FQuarter.resize(n);
  FHint.assign(size_t(kHintCells) * kHintCells * kHintCells, int16_t(-1));
  std::vector<std::pair<float, int32_t>> order(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) order[j] = {distance(FRgb.data() + 3 * i, FRgb.data() + 3 * j), int32_t(j)};
    std::partial_sort(order.begin(), order.begin() + FK, order.end());
    for (size_t j = 0; j < size_t(FK); ++j) {
      const int32_t k = order[j].second;
      FList[i * size_t(FK) + j] = {FRgb[3 * size_t(k)], FRgb[3 * size_t(k) + 1], FRgb[3 * size_t(k) + 2], std::sqrt(order[j].first), k};
    }
    FQuarter[i] = FK > 1 ? order[1].first / 4.f : std::numeric_limits<float>::infinity();
  }
}

int TNearestByNeighbours::Find(const float* c, int guess) {
  // The nearest entry n lies within |q - e| + |q - n| of any entry e, and |q - n| is at most
  // the distance to the best entry found so far: so scanning e's neighbours by distance up to
  // |q - e| + |q - best| finds it. The scan starts at the guess or, when nearer, at the entry
  // nearest to the centre of the colour's cell, and moves to a better entry found well
  // inside the reach, whose neighbours are fewer to scan.
  int best = guess;
  float bestD = distance(FRgb.data() + 3 * size_t(guess), c);
  if (bestD < FQuarter[size_t(guess)]) return guess;  // nearer than halfway to any other entry
  const float guessD = bestD;
  int centre = guess;
  if (c[0] >= kHintLow && c[0] < kHintHigh && c[1] >= kHintLow && c[1] < kHintHigh && c[2] >= kHintLow && c[2] < kHintHigh) {
    int h[3];
    for (int i = 0; i < 3; ++i) h[i] = int((c[i] - kHintLow) * kHintCellsPerValue);
    int16_t& hint = FHint[size_t((h[0] * kHintCells + h[1]) * kHintCells + h[2])];
    if (hint < 0) {
      float mid[3], d0 = std::numeric_limits<float>::infinity();
      for (int i = 0; i < 3; ++i) mid[i] = kHintLow + (float(h[i]) + 0.5f) / kHintCellsPerValue;
      for (int k = 0; k < FN; ++k) {
        const float d = distance(FRgb.data() + 3 * size_t(k), mid);
        if (d < d0) d0 = d, hint = int16_t(k);
      }
    }
    const float d = distance(FRgb.data() + 3 * size_t(hint), c);
    if (d < bestD) bestD = d, best = centre = hint;
  }
  float toCentre = std::sqrt(centre == guess ? guessD : bestD);
  float reach = 2.f * toCentre + 1e-5f;
  const TItem* list = FList.data() + size_t(centre) * size_t(FK);
  for (int i = 1;; ++i) {
    if (i == FK) {
      // beyond the neighbours kept: every entry
      for (int k = 0; k < FN; ++k) {
        const float d = distance(FRgb.data() + 3 * size_t(k), c);
        if (d < bestD || (d == bestD && k < best && !(guessD == bestD))) bestD = d, best = k;
      }
      break;
    }
    const TItem& e = list[i];
    if (e.Dist > reach) break;
    const float d = distance(e.Rgb, c);
    if (d < bestD || (d == bestD && e.Index < best && !(guessD == bestD))) {
      bestD = d, best = e.Index;
      const float toBest = std::sqrt(bestD);
      if (toBest < 0.5f * toCentre) {
        centre = best, toCentre = toBest;
        list = FList.data() + size_t(centre) * size_t(FK);
        i = 0;
        reach = 2.f * toBest + 1e-5f;
      } else {
        reach = toCentre + toBest + 1e-5f;
      }
    }
  }
  return best;
}

namespace {

// The colour libimagequant looks up for a pixel px carrying the error err (already scaled
// by the level): an error that would take a channel past -0.1 or 1.1 is shortened as a
// whole (keeping its hue), a large one to 0.8, and a tiny one not applied at all.
inline void dithered(const float* px, const float* err, float level, float maxError, float* out) {
  const float sr = err[0] * level, sg = err[1] * level, sb = err[2] * level;
  float ratio = 1.f;
  constexpr float kOver = 1.1f, kUnder = -0.1f;
  if (px[0] + sr > kOver)
    ratio = std::min(ratio, (kOver - px[0]) / sr);
  else if (px[0] + sr < kUnder)
    ratio = std::min(ratio, (kUnder - px[0]) / sr);
  if (px[1] + sg > kOver)
    ratio = std::min(ratio, (kOver - px[1]) / sg);
  else if (px[1] + sg < kUnder)
    ratio = std::min(ratio, (kUnder - px[1]) / sg);
  if (px[2] + sb > kOver)
    ratio = std::min(ratio, (kOver - px[2]) / sb);
  else if (px[2] + sb < kUnder)
    ratio = std::min(ratio, (kUnder - px[2]) / sb);
  const float e2 = sr * sr + sg * sg + sb * sb;
  if (e2 > maxError) {
    ratio *= 0.8f;
  } else if (e2 < 2.f / 256.f / 256.f) {
    out[0] = px[0], out[1] = px[1], out[2] = px[2];
    return;
  }
  out[0] = px[0] + sr * ratio;
  out[1] = px[1] + sg * ratio;
  out[2] = px[2] + sb * ratio;
}

}  // namespace

void DiffuseOntoPalette(const QImage& rgba, const std::vector<uint8_t>& palette, const TDiffusionSettings& s, uint8_t* out) {
  const int w = rgba.width(), h = rgba.height();
  if (w <= 0 || h <= 0 || palette.size() < 3) return;
  float lut[256];
  const double exponent = double(kQuantizerGamma) / s.Gamma;
  for (int i = 0; i < 256; ++i) lut[i] = float(std::pow(double(i) / 255.0, exponent));
  std::vector<float> pal(palette.size() / 3 * 3);
  for (size_t i = 0; i < pal.size(); ++i) pal[i] = lut[palette[i]];
  static const bool byNeighbours = qEnvironmentVariableIntValue("KC_GIF_NEIGHBOURS") == 1;
  std::unique_ptr<TNearestByNeighbours> nb;
  std::unique_ptr<TNearestPaletteEntry> cells;
  if (byNeighbours) nb.reset(new TNearestByNeighbours(pal)); else cells.reset(new TNearestPaletteEntry(pal));
  // The level's effect is not linear: below 0.8 there would be almost no diffusion; and a
  // sixteenth is held back so that small errors do not pile up.
  float level = 1.f - (1.f - s.Level) * (1.f - s.Level);
  level *= 15.f / 16.f;
  // Errors (R, G, B) of this row and the next, one column of padding each side.
  std::vector<float> errors(size_t(w + 2) * 6, 0.f);
  float* thisErr = errors.data();
  float* nextErr = errors.data() + size_t(w + 2) * 3;
  int last = 0;
  for (int y = 0; y < h; ++y) {
    std::fill(nextErr, nextErr + size_t(w + 2) * 3, 0.f);
    const uchar* src = rgba.constScanLine(y);
    uint8_t* dst = out + size_t(y) * size_t(w);
    const bool forward = (y & 1) == 0;
    for (int i = 0; i < w; ++i) {
      const int x = forward ? i : w - 1 - i;
      const float px[3] = {lut[src[4 * x]], lut[src[4 * x + 1]], lut[src[4 * x + 2]]};
      float spx[3];
      dithered(px, thisErr + 3 * size_t(x + 1), level, s.MaxError, spx);
      last = nb ? nb->Find(spx, last) : cells->Find(spx, last);
      dst[x] = uint8_t(last);
      const float* o = pal.data() + 3 * size_t(last);
      float err[3] = {spx[0] - o[0], spx[1] - o[1], spx[2] - o[2]};
      // A very large error (a colour the palette lacks) is passed on only in part.
      if (err[0] * err[0] + err[1] * err[1] + err[2] * err[2] > s.MaxError) err[0] *= 0.75f, err[1] *= 0.75f, err[2] *= 0.75f;
      // Ahead on this row 7/16, on the next behind 3/16, below 5/16, ahead 1/16.
      float* ahead = thisErr + 3 * size_t(forward ? x + 2 : x);
      float* belowAhead = nextErr + 3 * size_t(forward ? x + 2 : x);
      float* below = nextErr + 3 * size_t(x + 1);
      float* belowBehind = nextErr + 3 * size_t(forward ? x : x + 2);
      for (int c = 0; c < 3; ++c) {
        ahead[c] += err[c] * (7.f / 16.f);
        belowAhead[c] = err[c] * (1.f / 16.f);
        below[c] += err[c] * (5.f / 16.f);
        belowBehind[c] += err[c] * (3.f / 16.f);
      }
    }
    std::swap(thisErr, nextErr);
  }
}

}  // namespace gif_detail
