// Floyd-Steinberg error diffusion onto a palette in libimagequant's colour space, with the
// nearest entries found through each entry's neighbours.
#include "export/GIFPaletteDiffusion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace gif_detail {

namespace {

// The squared distance as libimagequant computes it for opaque colours (its SSE sum: green
// plus red and blue), so that near-ties fall the same way.
inline float distance(const float* p, const float* c) {
  const float dr = p[0] - c[0], dg = p[1] - c[1], db = p[2] - c[2];
  return dg * dg + (dr * dr + db * db);
}

// Rounding of the distances below is far smaller than this.
constexpr float kReachMargin = 1e-5f;

}  // namespace

TNearestPaletteEntry::TNearestPaletteEntry(const std::vector<float>& rgb) : FRgb(rgb), FCount(int(rgb.size() / 3)) {
  const size_t n = size_t(FCount);
  FKept = std::min(FCount, kNeighbours);
  FNeighbours.resize(n * size_t(FKept));
  FQuarter.resize(n);
  FHints.assign(size_t(kHintCells) * kHintCells * kHintCells, int16_t(-1));
  std::vector<std::pair<float, int32_t>> order(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) order[j] = {distance(FRgb.data() + 3 * i, FRgb.data() + 3 * j), int32_t(j)};
    // ties by index, so the entry itself comes first unless it repeats an entry before it
    std::partial_sort(order.begin(), order.begin() + FKept, order.end());
    for (size_t j = 0; j < size_t(FKept); ++j) {
      const int32_t k = order[j].second;
      FNeighbours[i * size_t(FKept) + j] = {{FRgb[3 * size_t(k)], FRgb[3 * size_t(k) + 1], FRgb[3 * size_t(k) + 2]}, std::sqrt(order[j].first), k};
    }
    FQuarter[i] = FKept > 1 ? order[1].first / 4.f : std::numeric_limits<float>::infinity();
  }
}

int TNearestPaletteEntry::Find(const float* c, int guess) {
  float bestD = distance(FRgb.data() + 3 * size_t(guess), c);
  if (bestD < FQuarter[size_t(guess)]) return guess;  // nearer than halfway to any other entry
  // The nearest entry n lies within |q - e| + |q - n| of any entry e, and |q - n| is at most
  // the distance to the best entry found so far: so scanning e's neighbours by distance up to
  // |q - e| + |q - best| finds it. The scan starts at the guess or, when nearer, at the hint
  // of the colour's cell, and moves on to a better entry found well inside its reach, whose
  // neighbours are fewer to scan.
  const float guessD = bestD;
  int best = guess, centre = guess;
  if (c[0] >= kHintLow && c[0] < kHintHigh && c[1] >= kHintLow && c[1] < kHintHigh && c[2] >= kHintLow && c[2] < kHintHigh) {
    int h[3];
    for (int i = 0; i < 3; ++i) h[i] = std::min(int((c[i] - kHintLow) * kHintCellsPerValue), kHintCells - 1);
    int16_t& hint = FHints[size_t((h[0] * kHintCells + h[1]) * kHintCells + h[2])];
    if (hint < 0) {
      float mid[3], midD = std::numeric_limits<float>::infinity();
      for (int i = 0; i < 3; ++i) mid[i] = kHintLow + (float(h[i]) + 0.5f) / kHintCellsPerValue;
      for (int k = 0; k < FCount; ++k) {
        const float d = distance(FRgb.data() + 3 * size_t(k), mid);
        if (d < midD) midD = d, hint = int16_t(k);
      }
    }
    const float d = distance(FRgb.data() + 3 * size_t(hint), c);
    if (d < bestD) bestD = d, best = centre = hint;
  }
  // An entry at least as near as the best: ties keep the guess, else go to the lowest index.
  auto better = [&](float d, int k) { return d < bestD || (d == bestD && guessD != bestD && k < best); };
  float toCentre = std::sqrt(bestD);
  float reach = 2.f * toCentre + kReachMargin;
  const TNeighbour* list = FNeighbours.data() + size_t(centre) * size_t(FKept);
  for (int i = 1;; ++i) {
    if (i == FKept) {
      // the reach goes beyond the neighbours kept: every entry
      for (int k = 0; k < FCount; ++k) {
        const float d = distance(FRgb.data() + 3 * size_t(k), c);
        if (better(d, k)) bestD = d, best = k;
      }
      break;
    }
    const TNeighbour& e = list[i];
    if (e.Distance > reach) break;
    const float d = distance(e.Rgb, c);
    if (better(d, e.Index)) {
      bestD = d, best = e.Index;
      const float toBest = std::sqrt(bestD);
      if (toBest < 0.5f * toCentre) {
        centre = best, toCentre = toBest;
        list = FNeighbours.data() + size_t(centre) * size_t(FKept);
        i = 0;
        reach = 2.f * toBest + kReachMargin;
      } else {
        reach = toCentre + toBest + kReachMargin;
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
  TNearestPaletteEntry nearest(pal);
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
      last = nearest.Find(spx, last);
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
