#pragma once
// The step-back store: the pictures just before the one shown, in order, so that stepping
// backward is served without decoding again. It holds pictures already shown (left behind
// by forward steps) and decoded frames a step-back seek brought along (converted when they
// are needed), within a memory limit (the oldest go first).
//
// Threads: the UI thread only. Its contents are valid for one serial (Serial(); -1: none).
#include <QImage>
#include <QSize>

#include <deque>

#include "player/PlayerTypes.h"
#include "player/VideoDecoder.h"

class TStepBackStore {
 public:
  TStepBackStore() = default;
  TStepBackStore(const TStepBackStore&) = delete;
  TStepBackStore& operator=(const TStepBackStore&) = delete;
  ~TStepBackStore() { Clear(); }

  void Clear();
  // Clear, and the scaler that converts kept frames is freed (end of the session).
  void Close();
  bool Empty() const { return FBack.empty(); }
  int Serial() const { return FSerial; }

  // A picture (e) is about to replace the one shown (shown, at shownPts): keeps the store
  // true to "the pictures just before the one shown". Takes the frames of e.History.
  void Update(ffplayer::TEvent& e, const QImage& shown, QSize shownDisplay, int64_t shownPts);

  // Takes the last entry (the picture just before the one shown), converted by dec when it
  // is a decoded frame. False (and the entry is gone) when it cannot be converted.
  bool TakeLast(const TVideoDecoder& dec, QImage* image, QSize* display, int64_t* pts);

 private:
  struct TEntry {
    int64_t Pts = 0;
    QImage Image;  // a picture already shown ...
    QSize Display;
    AVFrame* Frame = nullptr;  // ... or a decoded frame, converted when needed
    qint64 Bytes() const { return Frame ? ffplayer::TFrameHistory::FrameBytes(Frame) : Image.sizeInBytes(); }
  };
  void Push(TEntry b);

  std::deque<TEntry> FBack;
  qint64 FBytes = 0;
  int FSerial = -1;
  TScaler FScaler;
};
