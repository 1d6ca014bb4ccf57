#pragma once
// Floyd-Steinberg error diffusion of a frame onto a given palette, the way libimagequant's
// remap does it without its dither map (speeds 6 to 10 on one thread): the same colour
// space, the same rules for passing errors on and the same nearest entries (up to exact
// ties), so the pixels are those of its remap; the nearest entry is found through each
// entry's neighbours instead of its tree search.
#include <QImage>
#include <cstdint>
#include <vector>

namespace gif_detail {

// libimagequant's own gamma: its colour space is each channel value v / 255 raised to
// kQuantizerGamma / (the gamma the image was given with).
constexpr float kQuantizerGamma = 0.5499f;

struct TDiffusionSettings {
  double Gamma = 0.7;            // the gamma the image was handed to libimagequant with
  float Level = 1.f;             // its dithering level, above 0 and up to 1
  float MaxError = 8.f / 256.f;  // the largest squared error it passes on in full
};

// The palette entry nearest to a colour of that space (squared distance over R, G, B).
class TNearestPaletteEntry {
public:
  // rgb: R, G, B of each entry in that space (at least one entry).
  explicit TNearestPaletteEntry(const std::vector<float>& rgb);
  // c: R, G, B; guess: an entry likely to be nearest or near (the pixel before's), kept on
  // an exact tie as libimagequant keeps it; other ties go to the lowest index.
  int Find(const float* c, int guess);

private:
  struct TNeighbour {
    float Rgb[3];
    float Distance;  // from the entry whose list it is in
    int32_t Index;
  };
  static constexpr int kNeighbours = 32;  // kept for each entry, nearest first
  // Hints: for cells of kHintCells a side from kHintLow, the entry nearest to the cell's
  // centre, found on first use.
  static constexpr int kHintCells = 32;
  static constexpr float kHintLow = -0.125f, kHintHigh = 1.125f, kHintCellsPerValue = float(kHintCells) / 1.25f;

  std::vector<float> FRgb;
  int FCount, FKept;
  std::vector<TNeighbour> FNeighbours;  // FKept for each entry, the entry itself first
  std::vector<float> FQuarter;          // a quarter of the squared distance to the nearest other entry
  std::vector<int16_t> FHints;          // -1 before the first use
};

// Writes palette indexes (w x h, row by row) for rgba (R, G, B, A bytes; alpha ignored, every
// pixel counts as opaque) onto palette (R, G, B bytes of each entry, all opaque, at least
// one entry), diffusing in serpentine order.
void DiffuseOntoPalette(const QImage& rgba, const std::vector<uint8_t>& palette, const TDiffusionSettings& s, uint8_t* out);

}  // namespace gif_detail
