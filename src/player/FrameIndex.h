#pragma once
// The frame index of a video stream: the presentation time of every frame a full decode
// shows, in display order, read from the packets alone (demultiplexing, no decoding). The
// player uses it to give every picture its display number (0 for the first frame shown)
// and to find a frame's time from its number.
//
// Which packets count: every packet of the stream except those the container marks to be
// decoded but not shown (AV_PKT_FLAG_DISCARD: the frames before an edit list's start, the
// pre-roll of a cut). The frames are ordered by presentation time; frames sharing a time
// keep their decode order, and each one starts a tick after the one before (as the
// player's decoder times them), so that no two frames have the same time.
//
// TFrameIndexer builds an index on a thread of its own; cancelling it (or destroying it)
// ends the thread within one packet read.
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TFrameIndex {
 public:
  // Stream time base of Times (numerator, denominator).
  int TimeBaseNum = 1, TimeBaseDen = 1;
  // Presentation times in stream units, display order, strictly increasing.
  std::vector<int64_t> Times;

  int64_t Count() const { return int64_t(Times.size()); }
  // The number of the frame whose display interval holds ts (the last one starting at or
  // before it); -1 before the first frame.
  int64_t NumberAt(int64_t ts) const;
  // The number of the frame starting exactly at ts; -1 when no frame does.
  int64_t NumberOf(int64_t ts) const;
  // Frame number n's time in stream units; -1 when there is no such frame.
  int64_t TimeOf(int64_t n) const { return n >= 0 && n < Count() ? Times[size_t(n)] : -1; }

  // One packet of the stream as the demultiplexer gives it, in decode order.
  struct TPacketInfo {
    int64_t Pts;       // AV_NOPTS_VALUE when the container has none
    int64_t Dts;       // likewise
    int64_t Duration;  // stream units, 0 when unknown
    bool Discard;      // decoded but not shown
  };
  // Builds Times from the packets of a stream, in decode order (the rules above). A packet
  // without any time follows the packet before it by that packet's duration (one tick
  // when it has none).
  void SetPackets(const std::vector<TPacketInfo>& packets);

  // Reads every packet of stream streamIndex of file (the media libraries must be loaded).
  // cancel, when given and set, ends the reading early (false, *why "cancelled"). False
  // with *why when the file cannot be read or has no such video stream. A read error after
  // the first packets ends the index there (a damaged tail).
  bool Build(const QString& file, int streamIndex, const std::atomic<bool>* cancel = nullptr,
             QString* why = nullptr);
};

class TFrameIndexer {
 public:
  // Called on the indexing thread once the index is built; null when it could not be
  // (cancelled, unreadable).
  using TDone = std::function<void(std::shared_ptr<const TFrameIndex>)>;

  TFrameIndexer() = default;
  TFrameIndexer(const TFrameIndexer&) = delete;
  TFrameIndexer& operator=(const TFrameIndexer&) = delete;
  ~TFrameIndexer() { Stop(); }

  // Starts indexing (a running one is stopped first).
  void Start(const QString& file, int streamIndex, TDone done);
  // Asks the running thread to end, without waiting.
  void Cancel() { FCancel = true; }
  // Cancels and waits for the thread to end.
  void Stop();
  bool Running() const { return FThread.joinable(); }

 private:
  std::atomic<bool> FCancel{false};
  std::thread FThread;
};
