#include "player/HdrToSdr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <libavutil/mastering_display_metadata.h>

namespace {

constexpr int kLinearBits = 12;                     // table index: top bits of a 16-bit component
constexpr int kLinearSize = 1 << kLinearBits;
// The BT.709 encoding is steep near black, so its table is indexed by the float's own bits:
// 2^10 steps in each of the 24 octaves below 1 (0.1% apart), everything darker is black.
constexpr int kOutStepBits = 10;
constexpr int kOutSize = (24 << kOutStepBits) + 1;
constexpr uint32_t kOutFloor = 0x33800000u;  // the bits of 2^-24

inline int OutIndex(float x) {  // x in [0, 1]
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits <= kOutFloor ? 0 : int((bits - kOutFloor) >> (23 - kOutStepBits));
}
constexpr double kReferenceWhite = 100.0;           // cd/m2 that linear 1.0 stands for
constexpr double kDefaultPeakNits = 1000.0;         // when the stream does not say

// SMPTE ST 2084: non-linear [0, 1] to linear light, 1.0 = 100 cd/m2.
double PqToLinear(double e) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
  const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(std::max(e, 0.0), 1.0 / m2);
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1) * 10000.0 / kReferenceWhite;
}

// ARIB STD-B67 inverse OETF: non-linear [0, 1] to scene light [0, 1].
double HlgToScene(double e) {
  const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
  e = std::max(e, 0.0);
  return e <= 0.5 ? e * e / 3 : (std::exp((e - c) / a) + b) / 12;
}

// Display light [0, 1] to a BT.709 signal for a BT.1886 screen (the inverse of its 2.4
// power law with a black of zero).
double Bt709Encode(double l) { return std::pow(std::max(l, 0.0), 1 / 2.4); }

// Linear BT.2020 RGB to linear BT.709 RGB (ITU-R BT.2087).
constexpr float kBt2020To709[9] = {1.660491f,  -0.587641f, -0.072850f,  //
                                   -0.124550f, 1.132900f,  -0.008349f,  //
                                   -0.018151f, -0.100579f, 1.118730f};

}  // namespace

bool IsHdrFrame(const AVFrame* f) {
  return f->color_trc == AVCOL_TRC_SMPTE2084 || f->color_trc == AVCOL_TRC_ARIB_STD_B67;
}

double HdrSignalPeak(const AVFrame* f) {
  double cll = 0, mastering = 0;
  for (int i = 0; i < f->nb_side_data; ++i) {
    const AVFrameSideData* sd = f->side_data[i];
    if (sd->type == AV_FRAME_DATA_CONTENT_LIGHT_LEVEL && sd->size >= int(sizeof(AVContentLightMetadata))) {
      cll = reinterpret_cast<const AVContentLightMetadata*>(sd->data)->MaxCLL;
    } else if (sd->type == AV_FRAME_DATA_MASTERING_DISPLAY_METADATA &&
               sd->size >= int(sizeof(AVMasteringDisplayMetadata))) {
      const auto* m = reinterpret_cast<const AVMasteringDisplayMetadata*>(sd->data);
      if (m->has_luminance && m->max_luminance.den > 0) mastering = av_q2d(m->max_luminance);
    }
  }
  const double nits = cll > 0 ? cll : mastering > 0 ? mastering : kDefaultPeakNits;
  // Never below reference white: the curve would brighten instead of compress.
  return std::max(nits / kReferenceWhite, 1.0);
}

float HableCurve(float x) {
  const float a = 0.15f, b = 0.50f, c = 0.10f, d = 0.20f, e = 0.02f, f = 0.30f;
  return (x * (x * a + b * c) + d * e) / (x * (x * a + b) + d * f) - e / f;
}

void THdrToSdr::TFree::operator()(uint16_t* p) const { std::free(p); }

THdrToSdr::~THdrToSdr() {
  if (FSws && AVLibLoaded()) AV.sws_freeContext(FSws);
}

bool THdrToSdr::EnsureScaler(const AVFrame* f) {
  const AVPixelFormat fmt = AVPixelFormat(f->format);
  SwsContext* sws = AV.sws_getCachedContext(FSws, f->width, f->height, fmt, f->width, f->height,
                                            AV_PIX_FMT_RGB48, SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (!sws) return false;
  int space = f->colorspace;
  if (space == AVCOL_SPC_UNSPECIFIED || space == AVCOL_SPC_RESERVED || space > AVCOL_SPC_ICTCP)
    space = AVCOL_SPC_BT2020_NCL;  // what HDR streams use
  const int range = f->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
  if (sws != FSws || space != FSpace || range != FRange) {
    FSws = sws;
    int swsSpace = SWS_CS_BT2020;
    if (space == AVCOL_SPC_BT709) swsSpace = SWS_CS_ITU709;
    else if (space == AVCOL_SPC_BT470BG || space == AVCOL_SPC_SMPTE170M) swsSpace = SWS_CS_ITU601;
    AV.sws_setColorspaceDetails(FSws, AV.sws_getCoefficients(swsSpace), range,
                                AV.sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    FSpace = space;
    FRange = range;
  }
  const int stride = (f->width * 6 + 63) / 64 * 64;
  const size_t size = size_t(stride) * size_t(f->height);
  if (size > FRgbSize) {
    FRgb.reset(static_cast<uint16_t*>(std::aligned_alloc(64, size)));
    FRgbSize = FRgb ? size : 0;
    if (!FRgb) return false;
  }
  FRgbStride = stride;
  return true;
}

void THdrToSdr::EnsureTables(int trc) {
  if (trc == FTrc) return;
  FTrc = trc;
  FToLinear.resize(kLinearSize);
  for (int i = 0; i < kLinearSize; ++i) {
    // The middle of the 16-bit values that share this index.
    const double e = (double(i) * 16 + 7.5) / 65535.0;
    // HLG: the scene light shown on a 1000 cd/m2 display, system gamma 1.2 on each component.
    FToLinear[i] = float(trc == AVCOL_TRC_SMPTE2084
                             ? PqToLinear(e)
                             : kDefaultPeakNits / kReferenceWhite * std::pow(HlgToScene(e), 1.2));
  }
  if (FToBt709.empty()) {
    FToBt709.resize(kOutSize);
    for (int i = 0; i < kOutSize; ++i) {
      // The middle of the values that share this index.
      const uint32_t bits = kOutFloor + (uint32_t(i) << (23 - kOutStepBits)) + (1u << (22 - kOutStepBits));
      float x;
      std::memcpy(&x, &bits, sizeof x);
      FToBt709[i] = uint8_t(std::lround(std::clamp(Bt709Encode(std::min(x, 1.0f)), 0.0, 1.0) * 255));
    }
  }
}

bool THdrToSdr::Convert(const AVFrame* f, uint8_t* dst, int stride) {
  if (!IsHdrFrame(f) || !EnsureScaler(f)) return false;
  EnsureTables(f->color_trc);
  uint8_t* rgb[4] = {reinterpret_cast<uint8_t*>(FRgb.get()), nullptr, nullptr, nullptr};
  int rgbStride[4] = {FRgbStride, 0, 0, 0};
  if (AV.sws_scale(FSws, f->data, f->linesize, 0, f->height, rgb, rgbStride) <= 0) return false;

  const bool toBt709 = f->color_primaries != AVCOL_PRI_BT709;  // untagged HDR is BT.2020
  const float invPeak = 1.0f / HableCurve(float(HdrSignalPeak(f)));
  const float* lin = FToLinear.data();
  const uint8_t* out = FToBt709.data();
  const float* m = kBt2020To709;
  constexpr int shift = 16 - kLinearBits;
  for (int y = 0; y < f->height; ++y) {
    const uint16_t* s = reinterpret_cast<const uint16_t*>(rgb[0] + size_t(y) * FRgbStride);
    uint8_t* d = dst + size_t(y) * stride;
    for (int x = 0; x < f->width; ++x, s += 3, d += 3) {
      float r = lin[s[0] >> shift], g = lin[s[1] >> shift], b = lin[s[2] >> shift];
      if (toBt709) {
        const float r2 = m[0] * r + m[1] * g + m[2] * b;
        const float g2 = m[3] * r + m[4] * g + m[5] * b;
        const float b2 = m[6] * r + m[7] * g + m[8] * b;
        r = r2;
        g = g2;
        b = b2;
      }
      const float sig = std::max(std::max(r, g), std::max(b, 1e-6f));
      const float scale = HableCurve(sig) * invPeak / sig;
      d[0] = out[OutIndex(std::clamp(r * scale, 0.0f, 1.0f))];
      d[1] = out[OutIndex(std::clamp(g * scale, 0.0f, 1.0f))];
      d[2] = out[OutIndex(std::clamp(b * scale, 0.0f, 1.0f))];
    }
  }
  return true;
}
