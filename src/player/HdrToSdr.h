#pragma once
// Pictures of HDR video (PQ / SMPTE ST 2084 or HLG / ARIB STD-B67, mostly with BT.2020
// primaries) as people see them on an ordinary screen: tone-mapped to SDR BT.709.
//
// The chain, per pixel:
//   1. Y'CbCr to non-linear R'G'B' with the stream's matrix and range, chroma interpolated
//      (planar 8 to 16-bit YUV here, other formats through swscale at 16 bits).
//   2. To linear display light, 1.0 being 100 cd/m2: PQ by its EOTF; HLG by its inverse OETF
//      and the system gamma 1.2 of a 1000 cd/m2 display, applied to each component as zimg
//      (FFmpeg's zscale) does.
//   3. BT.2020 primaries to BT.709 (linear 3 x 3 matrix); pictures tagged BT.709 keep theirs.
//   4. Tone mapping with Hable's filmic curve ("Uncharted 2") applied to the brightest
//      component, the pixel scaled by the same factor so that hues stay (no desaturation):
//      out = hable(max) / hable(peak) / max. The peak is the stream's content light level
//      (MaxCLL), else its mastering display's maximum luminance, else 1000 cd/m2.
//   5. Clipped to [0, 1], encoded for a BT.709 screen (BT.1886: the inverse of a 2.4 power)
//      into 8-bit full-range RGB.
// This follows FFmpeg's zscale + tonemap=hable:desat=0 chain, in one pass over the frame
// with tables for the transfer functions and the curve.
#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/AVLib.h"

// True when the frame's transfer is PQ or HLG.
bool IsHdrFrame(const AVFrame* f);

// The peak of the frame's signal relative to 100 cd/m2 (step 4 above).
double HdrSignalPeak(const AVFrame* f);

class THdrToSdr {
 public:
  THdrToSdr() = default;
  THdrToSdr(const THdrToSdr&) = delete;
  THdrToSdr& operator=(const THdrToSdr&) = delete;
  ~THdrToSdr();
  // Writes the tone-mapped frame as 24-bit RGB (stride bytes a line); false when the frame
  // cannot be converted.
  bool Convert(const AVFrame* f, uint8_t* dst, int stride);

 private:
  bool ConvertPlanar(const AVFrame* f, uint8_t* dst, int stride);
  bool ConvertThroughScaler(const AVFrame* f, uint8_t* dst, int stride);
  bool EnsureScaler(const AVFrame* f);
  void EnsureTables(const AVFrame* f);
  // Linear R'G'B' of one line to tone-mapped 24-bit RGB.
  void MapLine(const float* r, const float* g, const float* b, int width, uint8_t* dst) const;

  SwsContext* FSws = nullptr;
  int FSpace = -1, FRange = -1;
  // The frame as 16-bit R'G'B' (formats the planar path does not read).
  struct TFree {
    void operator()(uint16_t* p) const;
  };
  std::unique_ptr<uint16_t, TFree> FRgb;
  size_t FRgbSize = 0;
  int FRgbStride = 0;  // bytes a line
  // Tables: non-linear component to linear light (step 2); the tone-mapping factor by the
  // brightest component (step 4); linear [0, 1] to 8-bit BT.709 (step 5).
  int FTrc = -1;
  double FPeak = 0;
  std::vector<float> FToLinear;
  std::vector<float> FScale;
  std::vector<uint8_t> FToBt709;
  bool FToBt709Primaries = true;
  // One line of R'G'B' and of interpolated chroma.
  std::vector<float> FLine;
};
