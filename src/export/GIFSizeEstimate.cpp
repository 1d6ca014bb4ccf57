// The expected size of a GIF file from a sample of its frames.
#include <algorithm>
#include <cmath>

#include "app/kcp_common.h"
#include "export/GIFEncoder.h"
#include "export/GIFFrameReduction.h"
#include "export/VLGIFForm.h"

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
    for (size_t i = 0; i < n; ++i) {
      if (cancelled()) return -1;
      const bool sampled = i % size_t(step) == 0;
      if (s.Grayscale && !sampled) continue;
      const QImage frame = sized(i);
      const double measure = s.Grayscale ? 0 : DataMeasure(frame);
      allMeasure += measure;
      if (!sampled) continue;
      const TGIFFrame f = ReduceGIFFrame(frame, s);
      const qint64 b = bytesOf(f);
      overhead += double(b - f.Compressed.size());
      data += double(f.Compressed.size());
      sampledMeasure += measure;
      ++count;
    }
    const double dataAll = sampledMeasure > 0 ? data / sampledMeasure * allMeasure : data / count * double(n);
    return around + qint64(std::llround(overhead / count * double(n) + dataAll));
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
