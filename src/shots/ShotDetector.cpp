#include "shots/ShotDetector.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "player/PlayerTypes.h"
#include "shots/VideoFrames.h"

namespace {
constexpr int kSmallW = 64, kSmallH = 36;  // the picture features are taken from
constexpr int kReach = std::max(TShotDetector::kWindow, TShotDetector::kReturn);
}  // namespace

double ShotDistance(const TShotFeatures& a, const TShotFeatures& b) {
  double h = 0;
  for (int i = 0; i < TShotFeatures::Bins; ++i) h += std::fabs(double(a.Hist[size_t(i)]) - b.Hist[size_t(i)]);
  h *= 0.5;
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
  FFrames.push_back({f, score});
  ++FCount;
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

void TShotDetector::Decide(bool all) {
  while (FNext < FCount && (all || FNext + kReach < FCount)) {
    if (IsCut(FNext)) FStarts.push_back(FNext);
    ++FNext;
  }
  while (!FFrames.empty() && FFirst < FNext - kReach - 2) {
    FFrames.pop_front();
    ++FFirst;
  }
}

// ---- scanning a file -------------------------------------------------------------------

namespace {

// The features of a decoded frame, through a 64 x 36 picture in full planes.
class TFeatureScaler {
 public:
  ~TFeatureScaler() {
    if (FSws) AV.sws_freeContext(FSws);
  }
  bool Features(const AVFrame* f, TShotFeatures* out) {
    FSws = AV.sws_getCachedContext(FSws, f->width, f->height, AVPixelFormat(f->format), kSmallW, kSmallH,
                                   AV_PIX_FMT_YUV444P, SWS_AREA, nullptr, nullptr, nullptr);
    if (!FSws) return false;
    uint8_t* planes[4] = {FY.data(), FU.data(), FV.data(), nullptr};
    int strides[4] = {kSmallW, kSmallW, kSmallW, 0};
    if (AV.sws_scale(FSws, f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
    *out = ShotFeaturesOfPlanes(FY.data(), FU.data(), FV.data());
    return true;
  }

 private:
  SwsContext* FSws = nullptr;
  std::array<uint8_t, kSmallW * kSmallH> FY{}, FU{}, FV{};
};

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
  TFeatureScaler scaler;
  std::vector<TRecent> recent(size_t(kReach + 3));
  const int64_t span = video.DurationUs() > scan.StartUs ? video.DurationUs() - scan.StartUs : -1;
  int64_t found = 0;
  bool full = false;
  auto take = [&] {
    for (int64_t n : detector.TakeShotStarts()) {
      if (full || (!fromStart && n == 0)) continue;
      TRecent& r = recent[size_t(n % int64_t(recent.size()))];
      TShot shot;
      shot.FrameNumber = fromStart ? n : -1;
      shot.PtsUs = r.PtsUs;
      if (scan.KeepPictures && r.Frame) shot.Picture = video.Picture(r.Frame);
      if (scan.OnShot) scan.OnShot(shot);
      if (shots) shots->push_back(std::move(shot));
      if (scan.MaxShots >= 0 && ++found >= scan.MaxShots) full = true;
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
    if (!scaler.Features(f, &features)) continue;
    TRecent& r = recent[size_t(detector.Count() % int64_t(recent.size()))];
    r.PtsUs = t;
    if (scan.KeepPictures) {
      if (r.Frame) AV.av_frame_free(&r.Frame);
      r.Frame = AV.av_frame_clone(f);
    }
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
