#include "shots/ShotDetector.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "player/PlayerTypes.h"
#include "shots/VideoFrames.h"

namespace {
constexpr int kSmallW = TFrameFeatures::kW, kSmallH = TFrameFeatures::kH;  // the picture features are taken from
constexpr int kReach = std::max(TShotDetector::kWindow, TShotDetector::kReturn);
}  // namespace

namespace {
double HistogramDistance(const TShotFeatures& a, const TShotFeatures& b) {
  double h = 0;
  for (int i = 0; i < TShotFeatures::Bins; ++i) h += std::fabs(double(a.Hist[size_t(i)]) - b.Hist[size_t(i)]);
  return h * 0.5;
}

// ShotDistance or more: the luma grids compared unshifted only.
double ShotDistanceBound(const TShotFeatures& a, const TShotFeatures& b) {
  int sum = 0;
  for (size_t i = 0; i < a.Luma.size(); ++i) sum += std::abs(int(a.Luma[i]) - int(b.Luma[i]));
  return 0.5 * HistogramDistance(a, b) + 0.5 * std::min(1.0, 4.0 * sum / (double(a.Luma.size()) * 255.0));
}
}  // namespace

double ShotDistance(const TShotFeatures& a, const TShotFeatures& b) {
  const double h = HistogramDistance(a, b);
  // The luma grids compared at the shift that matches them best (up to two cells either
  // way): a pan or a moving camera shifts the picture, a cut changes it.
  constexpr int W = TShotFeatures::GridW, H = TShotFeatures::GridH, kShift = 2;
  double best = 1.0;
  for (int dy = -kShift; dy <= kShift; ++dy)
    for (int dx = -kShift; dx <= kShift; ++dx) {
      int sum = 0, n = 0;
      for (int y = std::max(0, -dy); y < std::min(H, H - dy); ++y) {
        const uint8_t* pa = a.Luma.data() + y * W;
        const uint8_t* pb = b.Luma.data() + (y + dy) * W;
        for (int x = std::max(0, -dx); x < std::min(W, W - dx); ++x) sum += std::abs(int(pa[x]) - int(pb[x + dx]));
        n += std::min(W, W - dx) - std::max(0, -dx);
      }
      best = std::min(best, double(sum) / (n * 255.0));
    }
  const double lumaShare = std::min(1.0, best * 4.0);
  return 0.5 * h + 0.5 * lumaShare;
}

TShotFeatures ShotFeaturesOfPlanes(const uint8_t* y, const uint8_t* u, const uint8_t* v) {
  TShotFeatures f;
  for (int gy = 0; gy < TShotFeatures::GridH; ++gy)
    for (int gx = 0; gx < TShotFeatures::GridW; ++gx) {
      const uint8_t* p = y + (gy * 2) * kSmallW + gx * 2;
      f.Luma[size_t(gy * TShotFeatures::GridW + gx)] = uint8_t((p[0] + p[1] + p[kSmallW] + p[kSmallW + 1] + 2) / 4);
    }
  // Each pixel is shared between the neighbouring bins by how near it is to their
  // centres, so that a flat picture a shade brighter does not jump to another bin.
  std::array<float, TShotFeatures::Bins> hist{};
  const auto split = [](int value, int bins, int* lo, float* loShare) {
    const float pos = std::clamp((value + 0.5f) * bins / 256.0f - 0.5f, 0.0f, float(bins - 1));
    *lo = std::min(int(pos), bins - 2);
    *loShare = 1.0f - (pos - float(*lo));
  };
  for (int i = 0; i < kSmallW * kSmallH; ++i) {
    int y0, u0, v0;
    float wy, wu, wv;
    split(y[i], 8, &y0, &wy);
    split(u[i], 4, &u0, &wu);
    split(v[i], 4, &v0, &wv);
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
          hist[size_t((y0 + a) * 16 + (u0 + b) * 4 + (v0 + c))] +=
              (a ? 1 - wy : wy) * (b ? 1 - wu : wu) * (c ? 1 - wv : wv);
  }
  for (int i = 0; i < TShotFeatures::Bins; ++i) f.Hist[size_t(i)] = hist[size_t(i)] / (kSmallW * kSmallH);
  return f;
}

TShotFeatures ShotFeaturesOf(const QImage& picture) {
  const QImage small =
      picture.scaled(kSmallW, kSmallH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
  std::vector<uint8_t> y(kSmallW * kSmallH), u(y.size()), v(y.size());
  for (int r = 0; r < kSmallH; ++r) {
    const uint8_t* p = small.constScanLine(r);
    for (int c = 0; c < kSmallW; ++c, p += 3) {
      const double R = p[0], G = p[1], B = p[2];
      const double Y = 0.299 * R + 0.587 * G + 0.114 * B;
      const size_t i = size_t(r * kSmallW + c);
      y[i] = uint8_t(std::clamp(16 + Y * 219 / 255, 0.0, 255.0));
      u[i] = uint8_t(std::clamp(128 + (B - Y) * 0.564 * 224 / 255, 0.0, 255.0));
      v[i] = uint8_t(std::clamp(128 + (R - Y) * 0.713 * 224 / 255, 0.0, 255.0));
    }
  }
  return ShotFeaturesOfPlanes(y.data(), u.data(), v.data());
}

// ---- the detector ----------------------------------------------------------------------

double TShotDetector::Score(int64_t i) const { return At(i).Score; }

void TShotDetector::Push(const TShotFeatures& f) {
  const double score = FFrames.empty() ? 0.0 : ShotDistance(FFrames.back().F, f);
  TEntry e{f, score, {}};
  int sum = 0;
  for (uint8_t v : f.Luma) sum += v;
  const float mean = float(sum) / float(f.Luma.size());
  for (size_t i = 0; i < f.Luma.size(); ++i) e.Centred[i] = float(f.Luma[i]) - mean;
  FFrames.push_back(e);
  ++FCount;
  LookForGradual();
  Decide(false);
}

void TShotDetector::Finish() { Decide(true); }

std::vector<int64_t> TShotDetector::TakeShotStarts() {
  std::vector<int64_t> out;
  out.swap(FStarts);
  return out;
}

bool TShotDetector::IsCut(int64_t i) const {
  if (i == 0) return true;
  const double s = At(i).Score;
  if (s < FThreshold) return false;
  // How much the frames around differ from theirs.
  std::vector<double> around;
  for (int64_t j = std::max<int64_t>(1, i - kWindow); j <= std::min(FCount - 1, i + kWindow); ++j)
    if (j != i) around.push_back(At(j).Score);
  double level = 0;
  if (!around.empty()) {
    std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
    level = around[around.size() / 2];
  }
  if (s - level < FThreshold) return false;
  // A flash, or a frame or two of something else, comes back to the picture it left.
  const double alike = s * 0.5;
  const TShotFeatures& before = At(i - 1).F;
  for (int64_t b = i + 1; b <= std::min(FCount - 1, i + kReturn); ++b)
    if (ShotDistance(before, At(b).F) < alike) return false;
  const TShotFeatures& now = At(i).F;
  for (int64_t a = std::max<int64_t>(FFirst, i - 1 - kReturn); a <= i - 2; ++a)
    if (ShotDistance(At(a).F, now) < alike) return false;
  return true;
}

namespace {
constexpr size_t kCells = size_t(TShotFeatures::GridW) * TShotFeatures::GridH;
double Dot(const std::array<float, kCells>& a, const std::array<float, kCells>& b) {
  float sum = 0;
  for (size_t i = 0; i < kCells; ++i) sum += a[i] * b[i];
  return sum;
}
// A gradual change: how much of the distance between its ends a frame may stray from the
// nearest blend of them (and a flat colour); the largest step of the blend from one frame
// to the next, and back.
constexpr double kBlendStray = 0.25;
constexpr double kBlendStep = 0.45;
constexpr double kBlendBack = 0.15;
// How alike the ends' patterns may be (their correlation): more alike is the same picture
// lit differently, which no blend of them can tell from a change of light.
constexpr double kEndsAlike = 0.9;
// An end of a gradual change with less contrast than this (the luma grid's standard
// deviation, in levels) is flat: a fade from black is the start of the shot it shows.
constexpr double kFlat = 4.0;
// The ends of a gradual change differ by at least this many times the threshold.
constexpr double kGradualGate = 3.0;
}  // namespace

bool TShotDetector::IsGradual(int64_t a, int64_t b, int64_t* middle) const {
  const auto& A = At(a).Centred;
  const auto& B = At(b).Centred;
  const double aa = Dot(A, A), bb = Dot(B, B), ab = Dot(A, B);
  const double apart = aa + bb - 2 * ab;  // squared distance between the ends
  const double flat = kFlat * kFlat * double(kCells);
  if (aa < flat || bb < flat || ab * ab >= kEndsAlike * kEndsAlike * aa * bb) return false;
  const double det = aa * bb - ab * ab;
  // Each frame between as x A + y B + a constant (least squares); its place on the way from
  // A to B is (1 + y - x) / 2: 0 at A, 1 at B, one half halfway through a dissolve and at
  // the flat middle of a fade.
  double before = 0, sum = 1;  // sum: of 1 - place, from a on
  for (int64_t j = a + 1; j < b; ++j) {
    const auto& F = At(j).Centred;
    const double fa = Dot(F, A), fb = Dot(F, B), ff = Dot(F, F);
    const double x = (fa * bb - fb * ab) / det, y = (fb * aa - fa * ab) / det;
    const double stray = ff - (x * fa + y * fb);
    if (stray > kBlendStray * kBlendStray * apart) return false;
    const double place = std::clamp((1 + y - x) / 2, 0.0, 1.0);
    if (place - before > kBlendStep || before - place > kBlendBack) return false;
    sum += 1 - place;
    before = place;
  }
  if (1 - before > kBlendStep) return false;
  // The frame where the place passes one half (a sum of 1 - place over a to b, less one
  // half, past a: exact for a step and for an even blend).
  *middle = a + int64_t(std::floor(sum));
  return true;
}

void TShotDetector::LookForGradual() {
  const int64_t e = FCount - 1;
  if (FChangeOpen && e - 2 * kMaxSpan > FChange.Last) EndChange();
  const double gate = std::min(0.8, FThreshold * kGradualGate);
  for (int k : kSpans) {
    const int64_t a = e - 2 * k;
    if (a < 0) continue;
    if (ShotDistanceBound(At(a).F, At(e).F) < gate) continue;
    const double d = ShotDistance(At(a).F, At(e).F);
    if (d < gate) continue;
    int64_t middle = 0;
    if (!IsGradual(a, e, &middle)) continue;
    if (FChangeOpen && a <= FChange.Last) {
      FChange.First = std::min(FChange.First, a);
      FChange.Last = std::max(FChange.Last, e);
    } else {
      if (FChangeOpen) EndChange();
      FChangeOpen = true;
      FChange = {a, e, 0, 0};
    }
    FChange.Middles += d * double(middle);
    FChange.Weights += d;
  }
}

void TShotDetector::EndChange() {
  FChangeOpen = false;
  // Longer is no single change but a scene that keeps changing; a cut within it is the
  // start it has.
  if (FChange.Last - FChange.First > kLongestChange) return;
  for (int64_t c : FRecentCuts)
    if (c >= FChange.First && c <= FChange.Last) return;
  FGradual.push_back(int64_t(std::lround(FChange.Middles / FChange.Weights)));
}

void TShotDetector::Decide(bool all) {
  while (FNext < FCount && (all || FNext + kReach < FCount)) {
    if (IsCut(FNext)) {
      FCuts.push_back(FNext);
      FRecentCuts.push_back(FNext);
    }
    ++FNext;
  }
  if (all && FChangeOpen) EndChange();
  // What no later frame can change any more: before the next frame to judge for a cut,
  // the earliest middle a later span can have, and an open change.
  int64_t decided = FCount;
  if (!all) {
    decided = std::min(FNext, FCount - 2 * kMaxSpan);
    if (FChangeOpen && FChange.Last - FChange.First <= kLongestChange) decided = std::min(decided, FChange.First);
  }
  if (decided > FReleased) {
    std::vector<int64_t> now;
    const auto take = [&now, decided](std::vector<int64_t>& from) {
      const auto split = std::stable_partition(from.begin(), from.end(), [decided](int64_t n) { return n < decided; });
      now.insert(now.end(), from.begin(), split);
      from.erase(from.begin(), split);
    };
    take(FCuts);
    take(FGradual);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    for (int64_t n : now)
      if (n >= FReleased) FStarts.push_back(n);
    FReleased = decided;
  }
  const int64_t oldestCut = FCount - kLongestChange - 4 * kMaxSpan;
  FRecentCuts.erase(std::remove_if(FRecentCuts.begin(), FRecentCuts.end(), [oldestCut](int64_t c) { return c < oldestCut; }),
                    FRecentCuts.end());
  const int64_t keep = std::min(FNext - kReach - 2, FCount - 2 * kMaxSpan);
  while (!FFrames.empty() && FFirst < keep) {
    FFrames.pop_front();
    ++FFirst;
  }
}

// ---- scanning a file -------------------------------------------------------------------

namespace {

// The column sums of rows of a plane: a loop the compiler turns into vector adds (GCC
// does so at -O2 only when asked).
#if defined(__GNUC__) && !defined(__clang__)
#define KC_VECTOR_LOOP __attribute__((optimize("tree-vectorize", "vect-cost-model=dynamic")))
#else
#define KC_VECTOR_LOOP
#endif
template <typename T>
KC_VECTOR_LOOP void AddRow(T* __restrict columns, const uint8_t* __restrict row, int w) {
  for (int x = 0; x < w; ++x) columns[x] = T(columns[x] + row[x]);
}
#undef KC_VECTOR_LOOP

// Averages of a plane over the cells of a kSmallW x kSmallH grid (each cell the pixels
// from c * w / kSmallW up to the next cell's), into out (rows of kSmallW bytes). Columns are
// summed in 16 bits while a cell's rows cannot overflow them.
template <typename T>
void BoxAverageIn(const uint8_t* plane, int stride, int w, int h, uint8_t* out) {
  std::vector<T> columns(static_cast<size_t>(w));
  for (int cy = 0; cy < kSmallH; ++cy) {
    const int y0 = cy * h / kSmallH, y1 = (cy + 1) * h / kSmallH;
    std::fill(columns.begin(), columns.end(), T(0));
    for (int y = y0; y < y1; ++y) AddRow(columns.data(), plane + ptrdiff_t(y) * stride, w);
    for (int cx = 0; cx < kSmallW; ++cx) {
      const int x0 = cx * w / kSmallW, x1 = (cx + 1) * w / kSmallW;
      uint32_t sum = 0;
      for (int x = x0; x < x1; ++x) sum += columns[size_t(x)];
      const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
      out[cy * kSmallW + cx] = uint8_t((sum + n / 2) / n);
    }
  }
}

void BoxAverage(const uint8_t* plane, int stride, int w, int h, uint8_t* out) {
  if ((h + kSmallH - 1) / kSmallH <= 65535 / 255)
    BoxAverageIn<uint16_t>(plane, stride, w, h, out);
  else
    BoxAverageIn<uint32_t>(plane, stride, w, h, out);
}

}  // namespace

TFrameFeatures::~TFrameFeatures() {
  if (FSws) AV.sws_freeContext(FSws);
}

bool TFrameFeatures::Of(const AVFrame* f, TShotFeatures* out) {
  if (!FromPlanes(f) && !Scaled(f)) return false;
  *out = ShotFeaturesOfPlanes(FY.data(), FU.data(), FV.data());
  return true;
}

bool TFrameFeatures::FromPlanes(const AVFrame* f) {
  int sx = 0, sy = 0;  // chroma subsampling (log2)
  bool fullRange = false;
  switch (f->format) {
    case AV_PIX_FMT_YUVJ420P: fullRange = true; [[fallthrough]];
    case AV_PIX_FMT_YUV420P: sx = sy = 1; break;
    case AV_PIX_FMT_YUVJ422P: fullRange = true; [[fallthrough]];
    case AV_PIX_FMT_YUV422P: sx = 1; break;
    case AV_PIX_FMT_YUVJ444P: fullRange = true; [[fallthrough]];
    case AV_PIX_FMT_YUV444P: break;
    default: return false;
  }
  const int cw = -((-f->width) >> sx), ch = -((-f->height) >> sy);
  if (cw < kSmallW || ch < kSmallH) return false;  // smaller than the grid: the scaler
  BoxAverage(f->data[0], f->linesize[0], f->width, f->height, FY.data());
  BoxAverage(f->data[1], f->linesize[1], cw, ch, FU.data());
  BoxAverage(f->data[2], f->linesize[2], cw, ch, FV.data());
  if (fullRange) {
    // To the studio range the features are taken in (as the scaler converts).
    const auto chroma = [](int c) { return uint8_t(128 + ((c - 128) * 224 + (c >= 128 ? 127 : -127)) / 255); };
    for (size_t i = 0; i < FY.size(); ++i) {
      FY[i] = uint8_t(16 + (FY[i] * 219 + 127) / 255);
      FU[i] = chroma(FU[i]);
      FV[i] = chroma(FV[i]);
    }
  }
  return true;
}

bool TFrameFeatures::Scaled(const AVFrame* f) {
  FSws = AV.sws_getCachedContext(FSws, f->width, f->height, AVPixelFormat(f->format), kSmallW, kSmallH,
                                 AV_PIX_FMT_YUV444P, SWS_AREA, nullptr, nullptr, nullptr);
  if (!FSws) return false;
  uint8_t* planes[4] = {FY.data(), FU.data(), FV.data(), nullptr};
  int strides[4] = {kSmallW, kSmallW, kSmallW, 0};
  return AV.sws_scale(FSws, f->data, f->linesize, 0, f->height, planes, strides) > 0;
}

namespace {

// The frames the detector has not decided yet: their times and, when pictures are kept,
// the frames themselves.
struct TRecent {
  int64_t PtsUs = 0;
  AVFrame* Frame = nullptr;
};

}  // namespace

bool ScanShots(const TShotScan& scan, std::vector<TShot>* shots, QString* why) {
  TVideoFrames video;
  if (!video.Open(scan.File, why, !scan.KeepPictures)) return false;
  const bool fromStart = scan.StartUs <= 0;
  if (!fromStart && !video.SeekTo(scan.StartUs)) {
    *why = QCoreApplication::translate("TShots", "the video cannot be searched");
    return false;
  }
  TShotDetector detector(scan.Threshold);
  TFrameFeatures scaler;
  std::deque<TRecent> recent;  // frames from number recentFirst on
  int64_t recentFirst = 0;
  const int64_t span = video.DurationUs() > scan.StartUs ? video.DurationUs() - scan.StartUs : -1;
  int64_t found = 0;
  bool full = false;
  auto take = [&] {
    for (int64_t n : detector.TakeShotStarts()) {
      if (full || (!fromStart && n == 0)) continue;
      const TRecent& r = recent[size_t(n - recentFirst)];
      TShot shot;
      shot.FrameNumber = fromStart ? n : -1;
      shot.PtsUs = r.PtsUs;
      if (scan.KeepPictures && r.Frame) shot.Picture = video.Picture(r.Frame);
      if (scan.OnShot) scan.OnShot(shot);
      if (shots) shots->push_back(std::move(shot));
      if (scan.MaxShots >= 0 && ++found >= scan.MaxShots) full = true;
    }
    // Decided frames are no shot's start any more.
    for (; recentFirst < detector.Decided() && !recent.empty(); ++recentFirst) {
      if (recent.front().Frame) AV.av_frame_free(&recent.front().Frame);
      recent.pop_front();
    }
  };
  bool cancelled = false;
  while (!full) {
    if (scan.Cancel && scan.Cancel->load()) {
      cancelled = true;
      break;
    }
    AVFrame* f = video.Next();
    if (!f) break;
    const int64_t t = video.TimeUs(f);
    if (!fromStart && t < scan.StartUs && detector.Count() == 0) {
      // Frames before the one shown, decoded from the key frame on: the next may be it.
      continue;
    }
    TShotFeatures features;
    if (!scaler.Of(f, &features)) continue;
    recent.push_back({t, scan.KeepPictures ? AV.av_frame_clone(f) : nullptr});
    detector.Push(features);
    take();
    if (scan.OnProgress && span > 0 && detector.Count() % 16 == 0)
      scan.OnProgress(std::clamp(double(t - scan.StartUs) / double(span), 0.0, 1.0));
  }
  if (!cancelled && !full) {
    detector.Finish();
    take();
  }
  for (TRecent& r : recent)
    if (r.Frame) AV.av_frame_free(&r.Frame);
  if (cancelled) {
    *why = QCoreApplication::translate("TShots", "cancelled");
    return false;
  }
  if (scan.OnProgress) scan.OnProgress(1.0);
  return true;
}
