#pragma once
// Floyd-Steinberg error diffusion of a frame onto a given palette, the way libimagequant's
// remap does it without its dither map (speeds 6 to 10 on one thread): the same colour
// space, the same rules for passing errors on, the same nearest entries, so that the
// pixels are the same; the nearest entry is found through cells of colours instead of
// libimagequant's tree search, which cost most of its remap.
#include <QImage>
#include <cstdint>
#include <utility>
#include <vector>

namespace gif_detail {

// libimagequant's own gamma: its colour space is each channel value v / 255 raised to
// kQuantizerGamma / (the gamma the image was given with).
constexpr float kQuantizerGamma = 0.5499f;

struct TDiffusionSettings {
  double Gamma = 0.7;       // the gamma the image was handed to libimagequant with
  float Level = 1.f;        // its dithering level, 0 to 1 (above 0: 0 is no diffusion at all)
  float MaxError = 8.f / 256.f;  // its limit of a squared error that is passed on in full
};

// The entry nearest to each colour of that space (squared distance over R, G, B), through
// a grid of cells: each cell holds the entries that can be nearest to some point in it,
// found on first use from those of the block of cells around it.
class TNearestPaletteEntry {
public:
  // rgb: R, G, B of each entry in that space.
  explicit TNearestPaletteEntry(const std::vector<float>& rgb);
  // c: R, G, B; guess: the entry kept on an exact tie (libimagequant keeps the entry it
  // tried first, the pixel before's).
  int Find(const float* c, int guess);

private:
  struct TSpan {
    int32_t Start = 0, Count = 0;
  };
  // A cell: its entries (Count of them from Start in FCandidates); or, split (Count -1),
  // its eight parts from Start in FCells and its own entries for them to choose from; or,
  // Count 0, not yet filled.
  struct TNode {
    int32_t Start = 0, Count = 0, ListStart = 0, ListCount = 0;
  };
  TSpan fill(const int32_t* from, int n, const int lo[3], int units);
  int findAmong(const int32_t* k, int n, const float* c, int guess) const;

  std::vector<float> FRgb;            // 3 a entry
  std::vector<int32_t> FCandidates;   // entry indexes of every filled cell, cell by cell
  std::vector<int32_t> FBlocks;       // each block's place in FBlockNodes, -1 before its first use
  std::vector<TNode> FBlockNodes;     // each block as a cell split in kBlock cells a side
  std::vector<TNode> FCells;
  std::vector<int32_t> FAll, FPick;
  std::vector<double> FNear;
  std::vector<std::pair<double, int32_t>> FOrder;
};

class TNearestByNeighbours {
public:
  explicit TNearestByNeighbours(const std::vector<float>& rgb);
  int Find(const float* c, int guess);

private:
  struct TItem {
    float Rgb[3];
    float Dist;
    int32_t Index;
  };
  static constexpr int kNeighbours = 32, kHintCells = 32;
  static constexpr float kHintLow = -0.125f, kHintHigh = 1.125f, kHintCellsPerValue = float(kHintCells) / 1.25f;
  std::vector<float> FRgb;
  int FN, FK;
  std::vector<TItem> FList;
  std::vector<float> FQuarter;
  std::vector<int16_t> FHint;
};

// Writes palette indexes (w x h, row by row) for rgba (R, G, B, A bytes, alpha ignored: every
// pixel counts as opaque) onto palette (R, G, B bytes of each entry, all opaque), diffusing
// in serpentine order.
void DiffuseOntoPalette(const QImage& rgba, const std::vector<uint8_t>& palette, const TDiffusionSettings& s, uint8_t* out);

}  // namespace gif_detail
