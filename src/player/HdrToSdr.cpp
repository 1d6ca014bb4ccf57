/*
 * Tone-maps PQ and HLG frames to 8-bit RGB for an SDR screen. Convert brings the lookup tables up
 * to date, then either reads planar Y'CbCr itself or lets swscale make 48-bit RGB first. Both
 * paths fill float lines in FLine and end in MapLine, which goes to linear light, changes
 * primaries, compresses the brightness and encodes, with table lookups in place of the power
 * functions. Tables, scaler and buffers stay in the object between frames and nothing locks them,
 * so one object serves one conversion at a time.
 */
#include "player/HdrToSdr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <libavutil/mastering_display_metadata.h>

namespace {

constexpr int kLinearSize = 8192;                   // steps of a non-linear component in [0, 1]
// The BT.709 encoding is steep near black, so its table is indexed by the float's own bits:
// 2^10 steps in each of the 24 octaves below 1 (0.1% apart), everything darker is black.
constexpr int kOutStepBits = 10;
// The extra entry is for exactly 1.0: (0x3F800000 - 0x33800000) >> 13 is 24576, one past the 24
// octaves.
constexpr int kOutSize = (24 << kOutStepBits) + 1;
constexpr uint32_t kOutFloor = 0x33800000u;  // the bits of 2^-24

// The bits of positive floats grow with their value, so a subtraction and a shift give a
// logarithmic index: 0.5 lands on 23552, the start of the 24th octave. A negative x would carry
// the sign bit and index far beyond the table.
inline int OutIndex(float x) {  // x in [0, 1]
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits <= kOutFloor ? 0 : int((bits - kOutFloor) >> (23 - kOutStepBits));
}

// The tone-mapping factor the same way: 2^8 steps in each octave from 2^-20 to 2^8.
constexpr int kScaleStepBits = 8;
constexpr int kScaleSize = (28 << kScaleStepBits) + 1;
constexpr uint32_t kScaleFloor = 0x35800000u;  // the bits of 2^-20
// PQ reaches 100 at most, and the change of primaries can lift one component to about 166, so this
// limit lies above real signals and just bounds the table index.
constexpr float kScaleCeiling = 256.0f;

// 1.0 lies 20 octaves above the floor and gives 20 * 256 = 5120; the ceiling gives 7168, the last
// entry.
inline int ScaleIndex(float x) {  // x in [0, kScaleCeiling]
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits <= kScaleFloor ? 0 : int((bits - kScaleFloor) >> (23 - kScaleStepBits));
}

float FloatOfBits(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// Hable's curve, as FFmpeg's tonemap filter defines it.
float HableCurve(float x) {
  const float a = 0.15f, b = 0.50f, c = 0.10f, d = 0.20f, e = 0.02f, f = 0.30f;
  // The subtraction makes black stay black: at x = 0 the fraction is d * e / (d * f), which is e /
  // f.
  return (x * (x * a + b * c) + d * e) / (x * (x * a + b) + d * f) - e / f;
}

// The luma weights of a matrix (Kr, Kb).
void LumaWeights(int space, float& kr, float& kb) {
  switch (space) {
    case AVCOL_SPC_BT709: kr = 0.2126f, kb = 0.0722f; break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M: kr = 0.299f, kb = 0.114f; break;
    default: kr = 0.2627f, kb = 0.0593f; break;  // BT.2020, what HDR streams use
  }
}

// Planar Y'CbCr the planar path reads: bits per sample and chroma subsampling (log2).
struct TPlanarLayout {
  int Bits = 0, ShiftX = 0, ShiftY = 0;
};

// False sends the frame through swscale instead. The 10 and 12 bit formats here are in the
// machine's own byte order, with the value in the low bits, so the samples can be read directly as
// uint16_t.
bool PlanarLayout(int fmt, TPlanarLayout& l) {
  switch (fmt) {
    case AV_PIX_FMT_YUV420P: l = {8, 1, 1}; return true;
    case AV_PIX_FMT_YUV422P: l = {8, 1, 0}; return true;
    case AV_PIX_FMT_YUV444P: l = {8, 0, 0}; return true;
    case AV_PIX_FMT_YUV420P10: l = {10, 1, 1}; return true;
    case AV_PIX_FMT_YUV422P10: l = {10, 1, 0}; return true;
    case AV_PIX_FMT_YUV444P10: l = {10, 0, 0}; return true;
    case AV_PIX_FMT_YUV420P12: l = {12, 1, 1}; return true;
    case AV_PIX_FMT_YUV422P12: l = {12, 1, 0}; return true;
    case AV_PIX_FMT_YUV444P12: l = {12, 0, 0}; return true;
    default: return false;
  }
}

// One line of a chroma plane at full width, as offsets from the middle value: vertically
// between the two nearest chroma lines (chroma sited between luma lines), horizontally
// co-sited with the even pixels and halfway for the odd ones.
template <typename T>
void ChromaLine(const uint8_t* plane, int linesize, int y, const TPlanarLayout& l, int width, int chromaHeight,
                float middle, float* out) {
  int y0 = y >> l.ShiftY, y1 = y0;
  float w1 = 0;
  if (l.ShiftY) {
    y1 = (y & 1) ? std::min(y0 + 1, chromaHeight - 1) : std::max(y0 - 1, 0);
    w1 = 0.25f;
  }
  // linesize counts bytes, so the offset is applied before the cast to the sample type.
  const T* a = reinterpret_cast<const T*>(plane + ptrdiff_t(y0) * linesize);
  const T* b = reinterpret_cast<const T*>(plane + ptrdiff_t(y1) * linesize);
  if (!l.ShiftX) {
    for (int x = 0; x < width; ++x) out[x] = float(a[x]) + w1 * (float(b[x]) - float(a[x])) - middle;
    return;
  }
  // Rounded up for odd widths: 5 pixels use 3 chroma samples, and the last of them has no odd
  // pixel to fill, hence the check against width below.
  const int cw = (width + 1) >> 1;
  float prev = float(a[0]) + w1 * (float(b[0]) - float(a[0])) - middle;
  for (int j = 0; j < cw; ++j) {
    const int jn = std::min(j + 1, cw - 1);
    const float next = float(a[jn]) + w1 * (float(b[jn]) - float(a[jn])) - middle;
    out[2 * j] = prev;
    if (2 * j + 1 < width) out[2 * j + 1] = 0.5f * (prev + next);
    prev = next;
  }
}

template <typename T>
void YuvToRgbLine(const AVFrame* f, int y, const TPlanarLayout& l, float kr, float kb, float* r, float* g,
                  float* b, float* u, float* v) {
  const int width = f->width;
  const int chromaHeight = (f->height + (1 << l.ShiftY) - 1) >> l.ShiftY;
  // Scales the 8-bit levels to the sample depth. For 10 bits it is 4, so limited range luma runs
  // from 64 to 940: (940 - 64) / 876 = 1.
  const float one = float(1 << (l.Bits - 8));
  const bool full = f->color_range == AVCOL_RANGE_JPEG;
  const float yOffset = full ? 0 : 16 * one, yScale = full ? 1 / (255 * one) : 1 / (219 * one);
  const float cScale = full ? 1 / (255 * one) : 1 / (224 * one);
  ChromaLine<T>(f->data[1], f->linesize[1], y, l, width, chromaHeight, 128 * one, u);
  ChromaLine<T>(f->data[2], f->linesize[2], y, l, width, chromaHeight, 128 * one, v);
  const float kg = 1 - kr - kb;
  const float crR = 2 * (1 - kr) * cScale, cbB = 2 * (1 - kb) * cScale;
  // Green follows from luma = kr * R + kg * G + kb * B. With the BT.2020 weights kg is 0.678, and
  // the factors before cScale are about -0.165 for Cb and -0.571 for Cr.
  const float cbG = -2 * kb * (1 - kb) / kg * cScale, crG = -2 * kr * (1 - kr) / kg * cScale;
  const T* ys = reinterpret_cast<const T*>(f->data[0] + ptrdiff_t(y) * f->linesize[0]);
  for (int x = 0; x < width; ++x) {
    const float luma = (float(ys[x]) - yOffset) * yScale;
    r[x] = luma + crR * v[x];
    g[x] = luma + cbG * u[x] + crG * v[x];
    b[x] = luma + cbB * u[x];
  }
}
constexpr double kReferenceWhite = 100.0;           // cd/m2 that linear 1.0 stands for
constexpr double kDefaultPeakNits = 1000.0;         // when the stream does not say

// SMPTE ST 2084: non-linear [0, 1] to linear light, 1.0 = 100 cd/m2.
double PqToLinear(double e) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
  const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(std::max(e, 0.0), 1.0 / m2);
  // At e = 1 the numerator and denominator are both 0.1640625, which gives 10000 cd/m2, or 100
  // here. The inner maximum keeps the darkest codes at 0 instead of raising a negative number to a
  // power.
  return std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1.0 / m1) * 10000.0 / kReferenceWhite;
}

// ARIB STD-B67 inverse OETF: non-linear [0, 1] to scene light [0, 1].
double HlgToScene(double e) {
  const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
  e = std::max(e, 0.0);
  // The two branches meet at 0.5: 0.25 / 3 is 1/12, and the exponential there is 4 * a, which with
  // b makes 1, again divided by 12.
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

// The transfer function alone decides. ConvertVideoFrame picks the HDR or SDR path by it, and
// Convert refuses frames for which it is false.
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
  // Zero counts as not given. A mastering peak of 4000 without a content light level gives 40.
  const double nits = cll > 0 ? cll : mastering > 0 ? mastering : kDefaultPeakNits;
  // Never below reference white: the curve would brighten instead of compress.
  return std::max(nits / kReferenceWhite, 1.0);
}

// The buffer comes from std::aligned_alloc, so std::free must release it, not delete.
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
  // The colour settings belong to the context, so a new one needs them again even when matrix and
  // range are unchanged.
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
  // Six bytes a pixel, rounded up to 64: width 1366 needs 8196 bytes and gets 8256. This also
  // makes the total size a multiple of the alignment, as aligned_alloc requires.
  const int stride = (f->width * 6 + 63) / 64 * 64;
  const size_t size = size_t(stride) * size_t(f->height);
  // The buffer only grows; smaller frames reuse it with their own stride. After a failed
  // allocation the size is 0, so the next frame tries again.
  if (size > FRgbSize) {
    FRgb.reset(static_cast<uint16_t*>(std::aligned_alloc(64, size)));
    FRgbSize = FRgb ? size : 0;
    if (!FRgb) return false;
  }
  FRgbStride = stride;
  return true;
}

void THdrToSdr::EnsureTables(const AVFrame* f) {
  const int trc = f->color_trc;
  if (trc != FTrc) {
    FTrc = trc;
    FToLinear.resize(kLinearSize);
    for (int i = 0; i < kLinearSize; ++i) {
      // Dividing by the last index makes the final entry exactly e = 1, which HLG maps to 10 and
      // PQ to 100.
      const double e = double(i) / (kLinearSize - 1);
      // HLG: the scene light shown on a 1000 cd/m2 display, system gamma 1.2 on each component.
      FToLinear[i] = float(trc == AVCOL_TRC_SMPTE2084
                               ? PqToLinear(e)
                               : kDefaultPeakNits / kReferenceWhite * std::pow(HlgToScene(e), 1.2));
    }
  }
  const double peak = HdrSignalPeak(f);
  // The peak comes from frame metadata and can change within a stream, so this table is rebuilt
  // apart from the transfer table.
  if (peak != FPeak) {
    FPeak = peak;
    FScale.resize(kScaleSize);
    const float invPeak = 1.0f / HableCurve(float(peak));
    for (int i = 0; i < kScaleSize; ++i) {
      // The middle of the values that share this index.
      const float x = std::min(
          FloatOfBits(kScaleFloor + (uint32_t(i) << (23 - kScaleStepBits)) + (1u << (22 - kScaleStepBits))),
          kScaleCeiling);
      // Stores a factor, not the mapped value, so that MapLine can apply it to all three
      // components. With a peak of 10, a signal of 10 gets about 0.1 and ends at full white. x is
      // above zero even for entry 0, so the division holds.
      FScale[i] = HableCurve(x) * invPeak / x;
    }
  }
  if (FToBt709.empty()) {
    FToBt709.resize(kOutSize);
    for (int i = 0; i < kOutSize; ++i) {
      const float x = FloatOfBits(kOutFloor + (uint32_t(i) << (23 - kOutStepBits)) + (1u << (22 - kOutStepBits)));
      // Entry 0 encodes to about 2^-10, a quarter of an 8-bit step, and rounds to 0. The middle of
      // the last entry lies above 1 and is trimmed to give 255.
      FToBt709[i] = uint8_t(std::lround(std::clamp(Bt709Encode(std::min(x, 1.0f)), 0.0, 1.0) * 255));
    }
  }
  FToBt709Primaries = f->color_primaries != AVCOL_PRI_BT709;  // untagged HDR is BT.2020
}

void THdrToSdr::MapLine(const float* rs, const float* gs, const float* bs, int width, uint8_t* d) const {
  const float* lin = FToLinear.data();
  const float* scaleOf = FScale.data();
  const uint8_t* out = FToBt709.data();
  const float* m = kBt2020To709;
  constexpr float top = float(kLinearSize - 1);
  // Rounds to the nearest step. The clamp is needed because Y'CbCr combinations and levels outside
  // the nominal range give components below 0 or above 1.
  auto index = [](float e) { return int(std::min(std::max(e, 0.0f), 1.0f) * top + 0.5f); };
  for (int x = 0; x < width; ++x, d += 3) {
    float r = lin[index(rs[x])], g = lin[index(gs[x])], b = lin[index(bs[x])];
    // The results go to new variables because each row needs all three old values. Pure BT.2020
    // green (0, 1, 0) becomes about (-0.59, 1.13, -0.10); the negative parts are cut to 0 when
    // encoded.
    if (FToBt709Primaries) {
      const float r2 = m[0] * r + m[1] * g + m[2] * b;
      const float g2 = m[3] * r + m[4] * g + m[5] * b;
      const float b2 = m[6] * r + m[7] * g + m[8] * b;
      r = r2;
      g = g2;
      b = b2;
    }
    // One factor, taken from the largest component, scales all three and so keeps their ratios: at
    // a peak of 10, (10, 5, 0) becomes about (1, 0.5, 0) instead of each channel bending by
    // itself.
    const float sig = std::min(std::max(std::max(r, g), b), kScaleCeiling);
    const float scale = scaleOf[ScaleIndex(std::max(sig, 0.0f))];
    d[0] = out[OutIndex(std::min(std::max(r * scale, 0.0f), 1.0f))];
    d[1] = out[OutIndex(std::min(std::max(g * scale, 0.0f), 1.0f))];
    d[2] = out[OutIndex(std::min(std::max(b * scale, 0.0f), 1.0f))];
  }
}

bool THdrToSdr::Convert(const AVFrame* f, uint8_t* dst, int stride) {
  if (!IsHdrFrame(f)) return false;
  EnsureTables(f);
  // Room for five lines of floats: r, g, b and the full-width chroma u and v. The scaler path uses
  // the first three.
  FLine.resize(size_t(f->width) * 5);
  TPlanarLayout l;
  return PlanarLayout(f->format, l) ? ConvertPlanar(f, dst, stride) : ConvertThroughScaler(f, dst, stride);
}

bool THdrToSdr::ConvertPlanar(const AVFrame* f, uint8_t* dst, int stride) {
  TPlanarLayout l;
  // The result can be ignored, since Convert comes here only after the same call succeeded.
  PlanarLayout(f->format, l);
  float kr, kb;
  LumaWeights(f->colorspace, kr, kb);
  const int w = f->width;
  float* r = FLine.data();
  float* g = r + w;
  float* b = g + w;
  float* u = b + w;
  float* v = u + w;
  for (int y = 0; y < f->height; ++y) {
    if (l.Bits == 8)
      YuvToRgbLine<uint8_t>(f, y, l, kr, kb, r, g, b, u, v);
    else
      YuvToRgbLine<uint16_t>(f, y, l, kr, kb, r, g, b, u, v);
    MapLine(r, g, b, w, dst + ptrdiff_t(y) * stride);
  }
  return true;
}

// Takes the formats PlanarLayout does not know, such as the semi-planar P010. swscale undoes the
// matrix and the subsampling but leaves the PQ or HLG curve in place, so MapLine gets the same
// kind of signal as on the planar path.
bool THdrToSdr::ConvertThroughScaler(const AVFrame* f, uint8_t* dst, int stride) {
  if (!EnsureScaler(f)) return false;
  uint8_t* rgb[4] = {reinterpret_cast<uint8_t*>(FRgb.get()), nullptr, nullptr, nullptr};
  int rgbStride[4] = {FRgbStride, 0, 0, 0};
  if (AV.sws_scale(FSws, f->data, f->linesize, 0, f->height, rgb, rgbStride) <= 0) return false;
  const int w = f->width;
  float* r = FLine.data();
  float* g = r + w;
  float* b = g + w;
  for (int y = 0; y < f->height; ++y) {
    // FRgbStride is in bytes and may include padding, so each line is found from the byte pointer.
    const uint16_t* s = reinterpret_cast<const uint16_t*>(rgb[0] + ptrdiff_t(y) * FRgbStride);
    for (int x = 0; x < w; ++x, s += 3) {
      r[x] = s[0] / 65535.0f;
      g[x] = s[1] / 65535.0f;
      b[x] = s[2] / 65535.0f;
    }
    MapLine(r, g, b, w, dst + ptrdiff_t(y) * stride);
  }
  return true;
}
