#include "export/VLGIFForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include "app/atomic_file.h"
#include "app/errors.h"
#include "app/program_info.h"
#include "export/GIFEncoder.h"
#include "export/GIFFrameDifferences.h"
#include "export/GIFFrameReduction.h"
#include "image/bitmap_ops.h"

using namespace gif_detail;

// ---- the builder ------------------------------------------------------------------------

TVLGIF::TVLGIF() { Workers = std::max(1, QThread::idealThreadCount()); }

TVLGIF::~TVLGIF() {
  for (auto& j : FJobs) j.waitForFinished();  // workers hold nothing of ours but their results
}

QString TVLGIF::EmptyGIFMessage() {
  return QCoreApplication::translate("TVLGIF", "Cannot save empty GIF, please contact author (%1)!").arg(SupportEmail());
}

void TVLGIF::SetQuality(int quality) {
  FQuality = std::clamp(quality, 1, 100);
  // t: 0 at 100, 1 at the default, about 4 at 1. The loss of SSIM the rate control allows
  // grows with t; from 90 on the palettes get more care. Above the default a higher
  // quality keeps the frames closer but need not give a larger file.
  const float t = float(100 - FQuality) / float(100 - kDefaultQuality);
  // Steeper below the default, gentler above it, and never quite 0: on many frames the
  // pass takes diffusion noise out and so raises the SSIM above that of the remapped pixels
  // alone, which the rate control then keeps. Budgets are searched from the default's up.
  const float loss = std::max(0.03f, std::pow(t, 1.5f));
  Tolerance = 0.375f * std::max(1.f, loss);
  FidelityMargin = 0.017f * loss;
  DitherLevel = 0.5f;
  QuantizerSpeed = FQuality >= 90 ? 4 : 8;
  // Frame differences: a larger change counts as noise (kept from the picture before) at
  // lower qualities; at the default about as much as the colour reduction itself loses.
  ChangeThreshold = 0.1f * (t >= 1 ? std::pow(t, 2.5f) : std::max(t, 0.2f));
  // Frame differences: gaps written up to 90; from 95 on none, where written pixels keep so
  // much of their noise that the gaps cost more than the strings they join.
  GapBlocks = std::clamp((95 - FQuality) * 6 / 5, 0, 6);
  // Below 50, fewer colours: half as many every 15 steps (30 colours at 1).
  MaxColours = FQuality >= 50 ? 256 : int(std::lround(256.0 * std::exp2(-double(50 - FQuality) / 15.0)));
}

TGIFFrameSettings TVLGIF::FrameSettings(bool differences) const {
  TGIFFrameSettings s{GIFWidth, GIFHeight, FGrayscale, Transparent, Delay, Tolerance, DitherLevel, FidelityMargin, QuantizerSpeed, MaxColours};
  if (differences) s.QuantizerSpeed = DifferencesQuantizerSpeed;
  return s;
}

void TVLGIF::AddFrame(const QImage& Frame) {
  if (GIFWidth <= 0 || GIFHeight <= 0 || GIFWidth > 65535 || GIFHeight > 65535)
    throw KcError(QCoreApplication::translate("TVLGIF", "The GIF width and height must be whole numbers from 1 to 65535."));
  if (Frame.isNull()) throw KcError(QCoreApplication::translate("TVLGIF", "An empty frame cannot be added to the GIF image."));
  const bool differences = FrameDifferences && !Transparent;
  const TGIFFrameSettings s = FrameSettings(differences);
  if (FJobs.empty()) FRepeatCount = GIFRepeatCount(Loops);
  FWrittenSize = -1;
  // Frame differences: which pixels changed is found here, in order, from the source
  // colours alone, so the frames can still be reduced at the same time. It does not depend
  // on whether a frame is then written whole: a pixel counts as changed against the colour
  // last written as changed, which the whole frame's colour there is within the threshold of.
  QImage frame = Frame;
  std::shared_ptr<TGIFFrameDelta> delta;
  if (differences) {
    frame = OpaqueRGBA((Frame.width() != GIFWidth || Frame.height() != GIFHeight) ? StretchNearest(Frame, GIFWidth, GIFHeight) : Frame);
    if (frame.isNull()) throw KcError(QCoreApplication::translate("TVLGIF", "A frame could not be prepared for the GIF image."));
    delta = std::make_shared<TGIFFrameDelta>(GIFFrameDelta(frame, FReference, ChangeThreshold, GapBlocks));
  }
  const TGIFFrameSettings whole = FrameSettings(false);
  // Full frames: the budget of the frame before, handed on in the order of the frames.
  std::shared_ptr<TGIFBudgetLink> link;
  if (!delta) {
    link = std::make_shared<TGIFBudgetLink>();
    if (FLastBudget.valid() && FLastBudgetSettings == s) link->Before = FLastBudget;
    FLastBudget = link->After.get_future().share();
    FLastBudgetSettings = s;
  }
  auto reduce = [frame, s, whole, delta, link] { return delta ? ReduceGIFFrameOrDelta(frame, s, whole, *delta) : ReduceGIFFrame(frame, s, nullptr, link.get()); };
  if (Workers <= 1) {
    FJobs.push_back(QtFuture::makeReadyFuture(reduce()));
    CollectUpTo(FJobs.size() - 1);
    return;
  }
  if (!FPool) {
    FPool = std::make_unique<QThreadPool>();
    FPool->setMaxThreadCount(Workers);
  }
  // The copy shares the caller's pixels until either side writes; the worker only reads.
  FJobs.push_back(QtConcurrent::run(FPool.get(), reduce));
  // Keep at most Workers frames in work, so that the caller's progress means something
  // and only a few full-colour frames wait in memory.
  if (FJobs.size() - FFrames.size() > size_t(Workers)) CollectUpTo(FJobs.size() - 1 - size_t(Workers));
}

void TVLGIF::CollectUpTo(size_t i) {
  while (FFrames.size() <= i && FFrames.size() < FJobs.size()) {
    QFuture<TGIFFrame>& job = FJobs[FFrames.size()];
    job.waitForFinished();
    FFrames.push_back(job.takeResult());
    job = QFuture<TGIFFrame>();
    if (!FFrames.back().Error.isEmpty()) {
      const QString e = FFrames.back().Error;
      throw KcError(e);
    }
  }
}

void TVLGIF::CollectAll() {
  if (!FJobs.empty()) CollectUpTo(FJobs.size() - 1);
}

const TGIFFrame& TVLGIF::Frame(int i) {
  CollectUpTo(size_t(i));
  return FFrames.at(size_t(i));
}

qint64 TVLGIF::EncodedSize() {
  if (FWrittenSize < 0) FWrittenSize = Encode().size();
  return FWrittenSize;
}

bool TVLGIF::SaveToDisk() {
  if (FJobs.empty()) return false;
  // Streamed into a new file beside the target through a small buffer, and renamed over
  // the target only when all of it is on the disk: an old file is replaced whole or not at all.
  TAtomicFile file(NativeGIFFileName());
  const auto fail = [&] {
    return KcError(QCoreApplication::translate("TVLGIF", "The GIF file %1 could not be written: %2.")
                       .arg(QDir::toNativeSeparators(file.FileName()), file.ErrorString()));
  };
  if (!file.Open()) throw fail();
  QByteArray buffer;
  constexpr qsizetype kBufferSize = 1 << 16;
  buffer.reserve(kBufferSize);
  try {
    EncodeTo([&](const char* data, int size) {
      if (buffer.size() + size > kBufferSize) {
        if (!file.Write(buffer)) return false;
        buffer.resize(0);  // keeps its room
      }
      buffer.append(data, size);
      return true;
    });
  } catch (const KcError&) {
    if (file.Error()) throw fail();  // the disk's reason rather than giflib's "write failed"
    throw;
  }
  if (!file.Write(buffer) || !file.Commit()) throw fail();
  FWrittenSize = file.BytesWritten();
  return true;
}

QByteArray TVLGIF::NativeGIFFileName() const {
  return GIFFileNameBytes.isEmpty() ? QFile::encodeName(GIFFileName) : GIFFileNameBytes;
}
