// The expected size of a GIF file from a sample of its frames.
#include <algorithm>
#include <cmath>

#include "app/kcp_common.h"
#include "export/GIFFrameReduction.h"
#include "export/VLGIFForm.h"

using namespace gif_detail;

qint64 EstimateGIFSize(const std::vector<QImage>& frames, const TVLGIF& like, int step, const std::atomic<bool>* cancel) {
  const size_t n = frames.size();
  const qint64 around = GIFStreamBytes(like.Loops);
  if (n == 0) return around;
  if (like.GIFWidth <= 0 || like.GIFHeight <= 0 || like.GIFWidth > 65535 || like.GIFHeight > 65535) return -1;
  step = std::max(1, step);
  const TGIFFrameSettings s{like.GIFWidth, like.GIFHeight, like.Grayscale(), like.Transparent, like.Delay, like.Tolerance, like.DitherLevel,
                            like.FidelityMargin, like.QuantizerSpeed};
  const bool differences = like.FrameDifferences && !like.Transparent;
  auto cancelled = [cancel] { return cancel && cancel->load(); };
  auto sized = [&](size_t i) {
    const QImage& f = frames[i];
    return OpaqueRGBA((f.width() != s.Width || f.height() != s.Height) ? StretchNearest(f, s.Width, s.Height) : f);
  };
  auto bytesOf = [](const TGIFFrame& f) {
    if (!f.Error.isEmpty()) throw KcError(f.Error);
    return GIFFrameBytes(f);
  };
  if (!differences) {
    qint64 bytes = 0, count = 0;
    for (size_t i = 0; i < n; i += size_t(step)) {
      if (cancelled()) return -1;
      bytes += bytesOf(ReduceGIFFrame(frames[i], s));
      ++count;
    }
    return around + qint64(std::llround(double(bytes) / double(count) * double(n)));
  }
  // The first frame is written whole, every later one as what changed. Which pixels
  // changed is followed through all frames (it is cheap), so each sample is reduced with
  // the same rectangle and kept pixels as in the file, and the data of the frames between
  // the samples is scaled by how much of each is written: its changed pixels, and its
  // kept ones (runs of the transparent entry) at an eighth.
  QImage reference;
  qint64 total = around;
  double overhead = 0, data = 0, sampledWeight = 0, allWeight = 0;
  int count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (cancelled()) return -1;
    const QImage frame = sized(i);
    const TGIFFrameDelta delta = GIFFrameDelta(frame, reference, like.ChangeThreshold);
    if (i == 0) {
      total += bytesOf(ReduceGIFFrame(frame, s, &delta));
      continue;
    }
    const qint64 kept = std::count(delta.Keep.begin(), delta.Keep.end(), uint8_t(1));
    const double weight = double(qint64(delta.Keep.size()) - kept) + double(kept) / 8;
    allWeight += weight;
    if ((i - 1) % size_t(step) == 0) {
      const TGIFFrame f = ReduceGIFFrame(frame, s, &delta);
      const qint64 b = bytesOf(f);
      overhead += double(b - f.Compressed.size());
      data += double(f.Compressed.size());
      sampledWeight += weight;
      ++count;
    }
  }
  if (count > 0) {
    const double perWeight = sampledWeight > 0 ? data / sampledWeight : 0;
    const double dataAll = sampledWeight > 0 ? allWeight * perWeight : data / count * double(n - 1);
    total += qint64(std::llround(overhead / count * double(n - 1) + dataAll));
  }
  return total;
}
