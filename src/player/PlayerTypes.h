#pragma once
// What the player's threads hand each other: packets (reader to decoders), pictures (video
// decoder to presenter), events (presenter and decoders to the UI thread), seek requests
// (UI thread to reader and video decoder), and the limits that keep those queues small.
// Nothing here is shared by itself: each object belongs to the thread that holds it, and
// the queues that carry them are guarded by the player's mutex (FFPlayerPrivate.h).
#include <QImage>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "desktop/AVLib.h"
#include "player/FFPlayer.h"

namespace ffplayer {

constexpr int64_t kUs = 1000000;
constexpr size_t kMaxVideoPackets = 48;
constexpr size_t kMaxAudioPackets = 400;
constexpr size_t kMaxPictures = 3;
// While the video is stepped (a by-frame capture steps it frame after frame), the video
// thread decodes further ahead: up to this many pictures, within this many bytes.
constexpr size_t kMaxStepAheadPictures = 8;
constexpr qint64 kMaxStepAheadBytes = 64 << 20;
// ... and has this many pictures' memory prepared ahead of them (within those bytes).
constexpr int kReadyPictures = 4;
// Unused picture buffers the decoder's pool keeps for the next pictures.
constexpr int kPoolPictures = 6;
// Shown pictures the UI thread has not taken yet: at least this many are kept, more while
// they fit in this many bytes.
constexpr int kMinWaitingPictures = 4;
constexpr qint64 kMaxWaitingBytes = 64 << 20;
constexpr int64_t kMaxLateness = 80000;  // a picture later than this is skipped when the next is due
constexpr int64_t kPositionGap = 10000;  // OnPosition during playback: more than 10 ms apart
// Memory for the frames kept for stepping backward (decoded frames and pictures).
constexpr qint64 kBackCacheBytes = 128 << 20;
// The most one seek (or step backward) works for, from its start to its picture: past this
// it shows the latest frame it decoded before its target, or, with none, answers with the
// picture still shown, and looks no further back. Only a damaged file gets near it.
constexpr int64_t kSeekLimitUs = 10 * kUs;
// A seek that has run this long gives way to a newer request (without an answer of its own).
constexpr int64_t kSeekYieldUs = kUs / 2;
// Internal seek flag: a step backward, which collects the frames before its target.
constexpr TSeekFlags kStepBack = 1u << 8;
// Internal seek flag: decode every frame (a frame skipped on the way proved undecodable).
constexpr TSeekFlags kNoSkip = 1u << 9;
// After Open, paused, the video thread waits this long for a seek before it decodes the
// frames after the first picture ahead (a step or playback starts it at once).
constexpr int kFirstAheadDelayMs = 100;
// The video packets Open reads before it decodes the first picture: enough to be sure that
// none of those after the first is shown before it (reordering reaches 16 frames at most).
constexpr int kFirstLookAhead = 17;
// The most bytes of a packed B-frame stream's placeholder packet (a not-coded picture).
constexpr int kPlaceholderBytes = 10;

inline int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

inline int64_t Rescale(int64_t v, AVRational from, AVRational to) { return AV.av_rescale_q(v, from, to); }

struct TPacket {
  AVPacket* Pkt = nullptr;  // null: a marker
  int Serial = 0;
  bool Flush = false;  // first entry of a new serial
  bool Eof = false;    // the stream ended (for this serial)
};

inline void FreePacketQueue(std::deque<TPacket>& q) {
  for (TPacket& p : q)
    if (p.Pkt) AV.av_packet_free(&p.Pkt);
  q.clear();
}

// Decoded frames just before a step-back seek's target, oldest first, all contiguous.
struct TFrameHistory {
  struct TEntry {
    AVFrame* Frame;
    int64_t Pts;  // microseconds from the start
  };
  std::vector<TEntry> Frames;
  qint64 Bytes = 0;
  TFrameHistory() = default;
  TFrameHistory(const TFrameHistory&) = delete;
  TFrameHistory& operator=(const TFrameHistory&) = delete;
  ~TFrameHistory() { Clear(); }
  void Clear() {
    for (TEntry& e : Frames) AV.av_frame_free(&e.Frame);
    Frames.clear();
    Bytes = 0;
  }
  void PopFront() {
    Bytes -= FrameBytes(Frames.front().Frame);
    AV.av_frame_free(&Frames.front().Frame);
    Frames.erase(Frames.begin());
  }
  static qint64 FrameBytes(const AVFrame* f) {
    qint64 n = 0;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
      if (f->buf[i]) n += qint64(f->buf[i]->size);
    return n;
  }
};

struct TPicture {
  QImage Image;
  int64_t Pts = 0;  // microseconds from the start
  QSize Display;
  int Serial = 0;
  bool SeekTarget = false;
  bool Eof = false;  // no picture: the end of the stream
  uint64_t RequestId = 0;
  std::shared_ptr<TFrameHistory> History;  // a step-back seek's target: the frames before it
};

// Back: a step backward served from the UI thread's step-back store.
enum class TShowKind { First, Play, Step, Seek, Back };

struct TEvent {
  bool IsState = false;
  TPlayState State = psPlay;
  int Generation = 0;
  // A shown picture:
  QImage Image;
  QSize Display;
  int64_t Pts = 0;
  TShowKind Kind = TShowKind::Play;
  int Serial = 0;
  std::shared_ptr<TFrameHistory> History;
};

struct TSeekRequest {
  int64_t Target = 0;
  TSeekFlags Flags = sfExact;
  uint64_t Id = 0;
  int64_t Backoff = 0;  // seek this far before the target (grows when a seek overshoots)
  int64_t Started = 0;  // NowUs() when the request was first started (kept by its retries)
};

}  // namespace ffplayer
