// The expected size of a GIF file from a sample of its frames.
#include "export/GIFSizeEstimate.h"

#include <algorithm>
#include <cmath>

#include "app/errors.h"
#include "export/GIFEncoder.h"
#include "export/GIFFrameDifferences.h"
#include "export/GIFFrameReduction.h"
#include "export/VLGIFForm.h"
#include "image/bitmap_ops.h"

using namespace gif_detail;

namespace {

// How much data a frame gives, in a cheap measure that follows the builder's: the LZW data
// of the frame reduced to a fixed ramp of 6 x 7 x 6 colours (nearest, without diffusion).
// Flat areas give long strings, detail short ones, in both.
double DataMeasure(const QImage& rgba) {
  TGIFFrame f;
  f.Width = rgba.width();
  f.Height = rgba.height();
  f.Palette.resize(252 * 3);
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 7; ++g)
      for (int b = 0; b < 6; ++b) {
        const size_t i = size_t((r * 7 + g) * 6 + b) * 3;
        f.Palette[i] = uint8_t(r * 51);
        f.Palette[i + 1] = uint8_t(g * 85 / 2);
        f.Palette[i + 2] = uint8_t(b * 51);
      }
  f.Pixels.resize(size_t(f.Width) * size_t(f.Height));
  for (int y = 0; y < f.Height; ++y) {
    const uchar* s = rgba.constScanLine(y);
    uint8_t* d = f.Pixels.data() + size_t(y) * size_t(f.Width);
    for (int x = 0; x < f.Width; ++x)
      d[x] = uint8_t(((s[4 * x] * 5 + 127) / 255 * 7 + (s[4 * x + 1] * 6 + 127) / 255) * 6 + (s[4 * x + 2] * 5 + 127) / 255);
  }
  CompressGIFFrame(f);
  return double(f.Compressed.size());
}

}  // namespace

qint64 EstimateGIFSize(const std::vector<QImage>& frames, const TVLGIF& like, int step, const std::atomic<bool>* cancel) {
  const size_t n = frames.size();
  const qint64 around = GIFStreamBytes(like.Loops);
  if (n == 0) return around;
  if (like.GIFWidth <= 0 || like.GIFHeight <= 0 || like.GIFWidth > 65535 || like.GIFHeight > 65535) return -1;
  step = std::max(1, step);
  const bool differences = like.FrameDifferences && !like.Transparent;
  const TGIFFrameSettings s = like.FrameSettings(differences);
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
    // The sampled frames' data against their measure, scaled to the measure of all frames
    // (frames differ much more in data than in that ratio); the tables and headers as the
    // samples' mean.
    double overhead = 0, data = 0, sampledMeasure = 0, allMeasure = 0;
    int count = 0;
    // Each sample's rate control starts from the budget of the sample before, as each frame
    // of the file does from the frame before.
    std::shared_future<TGIFBudgetHint> budgetBefore;
    for (size_t i = 0; i < n; ++i) {
      if (cancelled()) return -1;
      const bool sampled = i % size_t(step) == 0;
      if (s.Grayscale && !sampled) continue;
      const QImage frame = sized(i);
      const double measure = s.Grayscale ? 0 : DataMeasure(frame);
      allMeasure += measure;
      if (!sampled) continue;
      TGIFBudgetLink link;
      link.Before = budgetBefore;
      budgetBefore = link.After.get_future().share();
      const TGIFFrame f = ReduceGIFFrame(frame, s, nullptr, &link);
      const qint64 b = bytesOf(f);
      overhead += double(b - f.Compressed.size());
      data += double(f.Compressed.size());
      sampledMeasure += measure;
      ++count;
    }
    const double dataAll = sampledMeasure > 0 ? data / sampledMeasure * allMeasure : data / count * double(n);
    return around + qint64(std::llround(overhead / count * double(n) + dataAll));
  }
  // The first frame is written whole, every later one as what changed or whole, whichever
  // is smaller. Which pixels changed is followed through all frames (it is cheap), so each
  // sample is reduced with the same rectangle and kept pixels as in the file. The frames
  // between the samples get both sizes scaled from the samples: the changed part by how
  // much of it is written (its changed pixels, and its kept ones, runs of the transparent
  // entry, at an eighth), the whole frame by the data measure; the smaller one counts.
  const TGIFFrameSettings whole = like.FrameSettings(false);
  const double area = double(s.Width) * double(s.Height);
  QImage reference;
  qint64 total = around;
  struct TFrameCosts {
    double Weight = 0, Measure = 0;
    bool Small = false;  // never tried whole
    qint64 Bytes = -1;   // sampled: the bytes written
  };
  std::vector<TFrameCosts> costs;
  double partOverhead = 0, partData = 0, partWeight = 0, wholeOverhead = 0, wholeData = 0, wholeMeasure = 0;
  int partCount = 0, wholeCount = 0;
  for (size_t i = 0; i < n; ++i) {
    if (cancelled()) return -1;
    const QImage frame = sized(i);
    const TGIFFrameDelta delta = GIFFrameDelta(frame, reference, like.ChangeThreshold, like.GapBlocks);
    if (i == 0) {
      total += bytesOf(ReduceGIFFrameOrDelta(frame, s, whole, delta));
      continue;
    }
    TFrameCosts c;
    const qint64 kept = std::count(delta.Keep.begin(), delta.Keep.end(), uint8_t(1));
    c.Weight = double(qint64(delta.Keep.size()) - kept) + double(kept) / 8;
    c.Small = kept == qint64(delta.Keep.size()) || 8 * double(delta.Width) * double(delta.Height) <= area;
    if (!c.Small && !s.Grayscale) c.Measure = DataMeasure(frame);
    if ((i - 1) % size_t(step) == 0) {
      const TGIFFrame part = ReduceGIFFrame(frame, s, &delta);
      qint64 b = bytesOf(part);
      partOverhead += double(b - part.Compressed.size());
      partData += double(part.Compressed.size());
      partWeight += c.Weight;
      ++partCount;
      if (!c.Small) {
        const TGIFFrame all = ReduceGIFFrame(frame, whole);
        const qint64 a = bytesOf(all);
        wholeOverhead += double(a - all.Compressed.size());
        wholeData += double(all.Compressed.size());
        wholeMeasure += c.Measure;
        ++wholeCount;
        b = std::min(a, b);
      }
      c.Bytes = b;
    }
    costs.push_back(c);
  }
  for (const TFrameCosts& c : costs) {
    if (c.Bytes >= 0) {
      total += c.Bytes;
      continue;
    }
    double bytes = partCount ? partOverhead / partCount + (partWeight > 0 ? c.Weight * partData / partWeight : partData / partCount) : 0;
    if (!c.Small && wholeCount > 0) {
      const double all = wholeOverhead / wholeCount + (wholeMeasure > 0 ? c.Measure * wholeData / wholeMeasure : wholeData / wholeCount);
      bytes = std::min(bytes, all);
    }
    total += qint64(std::llround(bytes));
  }
  return total;
}
