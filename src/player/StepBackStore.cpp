/*
 * Holds a run of consecutive pictures, oldest in front, that ends just before the one shown.
 * Update must run while the old picture is still at hand: it appends to the run or empties it, and
 * TakeLast removes from the newest end. FBytes follows every change to the queue, and a queued
 * AVFrame belongs to the store until freed.
 */
#include "player/StepBackStore.h"

using namespace ffplayer;

void TStepBackStore::Clear() {
  if (!FBack.empty() && AVLibLoaded())
    for (TEntry& b : FBack)
      if (b.Frame) AV.av_frame_free(&b.Frame);
  FBack.clear();
  FBytes = 0;
  // With no serial, later Step events fail the match in Update, so collecting resumes only after
  // First or Seek.
  FSerial = -1;
}

void TStepBackStore::Close() {
  Clear();
  if (AVLibLoaded()) FScaler.Free();
}

void TStepBackStore::Push(TEntry b) {
  FBytes += b.Bytes();
  FBack.push_back(std::move(b));
  // The newest entry stays even when it alone exceeds the limit.
  while (FBack.size() > 1 && FBytes > kBackCacheBytes) {
    FBytes -= FBack.front().Bytes();
    if (FBack.front().Frame) AV.av_frame_free(&FBack.front().Frame);
    FBack.pop_front();
  }
}

void TStepBackStore::Update(TEvent& e, const QImage& shown, QSize shownDisplay, int64_t shownPts) {
  switch (e.Kind) {
    case TShowKind::Back:
      return;  // StepToPreviousFrame took it from the store
    case TShowKind::Step:
      // The next picture of the same run: the one shown now comes just before it.
      if (FSerial == e.Serial && e.Pts > shownPts && !shown.isNull()) {
        TEntry b;
        b.Pts = shownPts;
        b.Image = shown;
        b.Display = shownDisplay;
        Push(std::move(b));
      } else {
        Clear();
      }
      return;
    case TShowKind::First:
    case TShowKind::Seek:
      Clear();
      FSerial = e.Serial;
      if (e.History) {
        for (TFrameHistory::TEntry& h : e.History->Frames) {
          if (h.Pts >= e.Pts) {
            AV.av_frame_free(&h.Frame);
            continue;
          }
          TEntry b;
          b.Pts = h.Pts;
          b.Frame = h.Frame;
          // The store is now the frame's only owner.
          h.Frame = nullptr;
          Push(std::move(b));
        }
        e.History->Frames.clear();
        e.History->Bytes = 0;
      }
      return;
    case TShowKind::Play:
      // Playback may skip pictures: the run is not known to be whole any more.
      Clear();
      return;
  }
}

bool TStepBackStore::TakeLast(const TVideoDecoder& dec, QImage* image, QSize* display, int64_t* pts) {
  // Call only when Empty() is false; back() on an empty deque is undefined.
  TEntry b = std::move(FBack.back());
  FBack.pop_back();
  FBytes -= b.Bytes();
  *pts = b.Pts;
  if (!b.Frame) {
    *image = std::move(b.Image);
    *display = b.Display;
    return true;
  }
  const bool ok = dec.Convert(b.Frame, *image, *display, FScaler);
  AV.av_frame_free(&b.Frame);
  return ok;
}
