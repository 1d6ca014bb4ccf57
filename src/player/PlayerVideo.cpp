// The video thread: packets in, pictures out, and the exact part of every seek (decoding
// from the key frame to the picture whose display interval holds the target). See
// FFPlayerPrivate.h for who owns what.
#include <QMetaObject>

#include <algorithm>

#include "player/FFPlayerPrivate.h"

using namespace ffplayer;

// A seek under way, as the video thread follows it.
struct TFFPlayerPrivate::TSeekState {
  bool Active = false;
  TSeekRequest Req;
  bool SawKey = false;
  // The decoder was given a key frame that the container marks as not to be shown (the
  // pre-roll before an edit list's start): the frames after it decode from it, though the
  // key frame itself never comes out.
  bool HiddenKey = false;
  int FramesBeforeKey = 0;
  AVFrame* Kept = nullptr;
  int64_t KeptPts = 0;
  // A step backward: the frames before Kept (those after every frame left undecoded).
  std::shared_ptr<TFrameHistory> History;
  int64_t MaxSkippedUs = INT64_MIN;  // the latest frame left undecoded
  int64_t LatestUs = INT64_MIN;      // the latest start at or before the target sent so far
  // The time of the frame the frame index puts at the target (INT64_MIN: not known);
  // TargetLooked: the index was asked.
  int64_t TargetFrameUs = INT64_MIN;
  bool TargetLooked = false;
};

namespace {
using TSeekState = TFFPlayerPrivate::TSeekState;

// The seek has worked as long as one may (kSeekLimitUs).
bool OverLimit(const TSeekState& st) { return st.Req.Started > 0 && NowUs() - st.Req.Started > kSeekLimitUs; }
bool SkippedPastKept(const TSeekState& st) { return !(st.Req.Flags & kNoSkip) && st.MaxSkippedUs > st.KeptPts; }
// The latest time the seek's picture may start at.
int64_t SeekLimitUs(const TSeekState& st) { return st.Req.Target - ((st.Req.Flags & sfBackward) ? 1 : 0); }
// Drops what the step-back store cannot use: frames at or before one left undecoded, the
// oldest beyond the memory limit.
void TrimHistory(TSeekState& st) {
  if (!st.History) return;
  while (!st.History->Frames.empty() &&
         (st.History->Frames.front().Pts <= st.MaxSkippedUs || st.History->Bytes > kBackCacheBytes))
    st.History->PopFront();
}
void ResetHistory(TSeekState& st) {
  if (st.History) st.History->Clear();
  st.MaxSkippedUs = INT64_MIN;
}
}  // namespace

bool TFFPlayerPrivate::CollectsHistory(const TSeekState& st) const {
  return (st.Req.Flags & kStepBack) && !FDec.HasFilters();
}

// The history to send with the seek's target picture (the state starts a new one).
std::shared_ptr<TFrameHistory> TFFPlayerPrivate::TakeHistory(TSeekState& st) {
  TrimHistory(st);
  std::shared_ptr<TFrameHistory> h = std::move(st.History);
  st.History.reset();
  st.MaxSkippedUs = INT64_MIN;
  return h;
}

// A few pictures ahead while playing; while stepping more, so that the next steps find their
// pictures ready while the UI thread is busy with the one shown (a capture appending it).
bool TFFPlayerPrivate::PictureQueueHasRoom(const TPicture& p) const {
  if (FPictures.size() < kMaxPictures) return true;
  if (!FStepAhead || FPictures.size() >= kMaxStepAheadPictures) return false;
  qint64 bytes = p.Image.sizeInBytes();
  for (const TPicture& q : FPictures) bytes += q.Image.sizeInBytes();
  return bytes <= kMaxStepAheadBytes;
}

// Queues a picture for the presenter; waits while the queue is full. False when the
// picture's serial became stale or the session ends.
bool TFFPlayerPrivate::PushPicture(TPicture p) {
  std::unique_lock<std::mutex> lk(M);
  const bool ahead = FStepAhead;
  lk.unlock();
  // Stepping keeps pictures (a capture appends each): their memory is prepared meanwhile,
  // within the bytes the pictures ahead may take (at least one picture's).
  if (!p.Image.isNull()) {
    const qint64 fit = std::max<qint64>(1, kMaxStepAheadBytes / std::max<qint64>(1, p.Image.sizeInBytes()));
    FDec.KeepPicturesReady(ahead ? int(std::min<qint64>(kReadyPictures, fit)) : 0, p.Image);
  }
  lk.lock();
  CvVideo.wait(lk, [&] { return FAbort || p.Serial != FSerial || FSeekPending || PictureQueueHasRoom(p); });
  if (FAbort || p.Serial != FSerial) return false;
  if (FSeekPending && !p.SeekTarget && !FSeekBusy) return false;  // a newer seek waits: drop
  if (p.SeekTarget) FSeekBusy = false;  // the next request may start
  FPictures.push_back(std::move(p));
  CvPresenter.notify_all();
  CvReader.notify_all();
  return true;
}

bool TFFPlayerPrivate::OutputFrame(AVFrame* f, int serial, bool seekTarget, uint64_t reqId,
                                   std::shared_ptr<TFrameHistory> history) {
  std::vector<TPicture> pics;
  FDec.MakePictures(f, pics);
  if (pics.empty() && seekTarget) {
    // Nothing to show (a filter kept the frame back, or it cannot be converted).
    EndSeekWithoutPicture(serial, reqId);
    return true;
  }
  for (size_t i = 0; i < pics.size(); ++i) {
    pics[i].Serial = serial;
    pics[i].SeekTarget = seekTarget && i == 0;
    pics[i].RequestId = reqId;
    if (i == 0) pics[i].History = std::move(history);
    if (!PushPicture(std::move(pics[i]))) return false;
  }
  return true;
}

void TFFPlayerPrivate::FinishSeekNoPicture(int serial, TSeekState& st) {
  st.Active = false;
  EndSeekWithoutPicture(serial, st.Req.Id);
}

// A seek found nothing to show (nothing decodable where it looked): it is over all the
// same, and it is answered with the picture still shown, the nearest one decodable.
void TFFPlayerPrivate::EndSeekWithoutPicture(int serial, uint64_t reqId) {
  {
    std::lock_guard<std::mutex> lk(M);
    if (serial == FSerial) {
      FSeekBusy = false;
      FSeekDoneId = std::max(FSeekDoneId, reqId);
      TEvent e;
      e.Generation = FGeneration;
      e.Kind = TShowKind::Seek;
      e.Serial = serial;
      FEvents.push_back(std::move(e));  // no picture: the one shown is reported again
      WakeUi();
    }
  }
  CvUi.notify_all();
  CvReader.notify_all();
}

// The seek landed after its target (or found no key frame before the end): seek again
// from further back, unless a newer request is waiting. Past the time a seek may take it
// ends instead with what it has (false).
bool TFFPlayerPrivate::RequestReseek(int serial, TSeekState& st, bool noSkip) {
  if (OverLimit(st)) {
    EndSeekEarly(serial, st);
    return false;
  }
  std::lock_guard<std::mutex> lk(M);
  if (serial == FSerial && !FSeekPending) {
    FSeekReq = st.Req;
    if (noSkip)
      FSeekReq.Flags |= kNoSkip;
    else
      FSeekReq.Backoff = std::max<int64_t>(kUs, st.Req.Backoff * 2);
    FSeekPending = true;
  }
  FSeekBusy = false;
  st.Active = false;
  CvReader.notify_all();
  return true;
}

// The seek ends before finding its target's frame: it shows the latest frame it decoded
// before the target (the nearest decodable one), or, with none, the picture still shown.
void TFFPlayerPrivate::EndSeekEarly(int serial, TSeekState& st) {
  st.Active = false;
  if (st.Kept && st.Kept->buf[0]) {
    if (OutputFrame(st.Kept, serial, true, st.Req.Id, TakeHistory(st))) AV.av_frame_unref(st.Kept);
  } else {
    EndSeekWithoutPicture(serial, st.Req.Id);
  }
}

// A newer request waits: the running seek gives way without an answer of its own (the
// newest request wins, as when it comes before the running one started).
void TFFPlayerPrivate::YieldSeek(TSeekState& st) {
  st.Active = false;
  if (st.Kept) AV.av_frame_unref(st.Kept);
  ResetHistory(st);
  {
    std::lock_guard<std::mutex> lk(M);
    FSeekBusy = false;
    FSeekDoneId = std::max(FSeekDoneId, st.Req.Id);
  }
  CvReader.notify_all();
}

// The frame whose display interval holds the seek's target, by the frame index: then the
// seek need not wait for the frame after it to know (with reordering and frame threads that
// is several packets more). Only where the decoder times its frames as the index does.
void TFFPlayerPrivate::FindTargetFrame(TSeekState& st, const TFrameIndex& index) const {
  st.TargetLooked = true;
  st.TargetFrameUs = INT64_MIN;
  if (index.Times.empty() || FDec.DerivedTimes || (st.Req.Flags & sfKeyFrame) ||
      index.TimeBaseNum != FDec.TimeBase.num || index.TimeBaseDen != FDec.TimeBase.den ||
      index.Times.front() != FDec.OriginTs)
    return;
  const int64_t limit = SeekLimitUs(st);
  const auto it = std::upper_bound(index.Times.begin(), index.Times.end(), limit,
                                   [this](int64_t us, int64_t ts) { return us < FDec.PacketUs(ts); });
  if (it != index.Times.begin()) st.TargetFrameUs = FDec.PacketUs(*(it - 1));
}

// A decoded frame while looking for the seek's target. True when f was consumed (kept or
// dropped).
bool TFFPlayerPrivate::SeekFrame(AVFrame* f, int serial, TSeekState& st) {
  const int64_t pts = FDec.TimeUs(f);
  // An intra picture; the decoder also flags the leading B-frames of an open GOP, which
  // refer to pictures before the seek point.
  const bool key = f->pict_type == AV_PICTURE_TYPE_I ||
                   (f->key_frame && f->pict_type != AV_PICTURE_TYPE_B && f->pict_type != AV_PICTURE_TYPE_P);
  if (!st.SawKey) {
    const bool fromStart = st.Req.Target - st.Req.Backoff <= 0;
    if (!key && !st.HiddenKey && ++st.FramesBeforeKey < 600) return true;  // undecodable leftovers
    st.SawKey = true;
    // A key frame without a time of its own cannot be placed: start further back as well.
    const bool past = (st.Req.Flags & sfBackward) ? pts >= st.Req.Target : pts > st.Req.Target;
    if ((past || !FDec.FrameHadTime) && !fromStart && !(st.Req.Flags & sfKeyFrame)) {
      RequestReseek(serial, st);  // landed after the target
      return true;
    }
    if (st.Req.Flags & sfKeyFrame) {
      st.Active = false;
      OutputFrame(f, serial, true, st.Req.Id);
      return true;
    }
  }
  const bool before = (st.Req.Flags & sfBackward) ? pts < st.Req.Target : pts <= st.Req.Target;
  if (before || !st.Kept) {
    if (before) {
      if (st.Kept && st.Kept->buf[0] && CollectsHistory(st)) {
        if (!st.History) st.History = std::make_shared<TFrameHistory>();
        st.History->Frames.push_back({st.Kept, st.KeptPts});
        st.History->Bytes += TFrameHistory::FrameBytes(st.Kept);
        st.Kept = nullptr;
        TrimHistory(st);
      }
      if (!st.Kept) st.Kept = AV.av_frame_alloc();
      AV.av_frame_unref(st.Kept);
      AV.av_frame_move_ref(st.Kept, f);
      st.KeptPts = pts;
      // The index has no frame between this one and the target: it is the target's.
      if (pts == st.TargetFrameUs && FDec.FrameHadTime && !SkippedPastKept(st)) {
        st.Active = false;
        if (OutputFrame(st.Kept, serial, true, st.Req.Id, TakeHistory(st))) AV.av_frame_unref(st.Kept);
      }
      return true;
    }
    // The first frame is already past the target (target before the first frame). A step
    // backward never lands there: nothing before its picture is decodable, so it stays.
    if (st.Req.Flags & sfBackward) {
      FinishSeekNoPicture(serial, st);
      return true;
    }
    st.Active = false;
    OutputFrame(f, serial, true, st.Req.Id);
    return true;
  }
  // f is past the target: the kept frame is the one whose interval holds it, unless a
  // frame skipped after it never came (it proved undecodable): then decode them all.
  if (SkippedPastKept(st)) return RequestReseek(serial, st, true);  // ended early: f follows as usual
  st.Active = false;
  if (!OutputFrame(st.Kept, serial, true, st.Req.Id, TakeHistory(st))) return true;
  AV.av_frame_unref(st.Kept);
  return false;  // f is shown next, as usual
}

void TFFPlayerPrivate::VideoLoop() {
  AVFrame* f = AV.av_frame_alloc();
  AVCodecContext* ctx = FDec.Ctx;
  int serial = 0;
  TSeekState st;
  bool draining = false;
  int64_t queuedUs = INT64_MIN;
  std::shared_ptr<const TFrameIndex> index;
  {
    // Paused at the first picture with nothing asked of it yet: a seek that comes at once
    // (a capture from a given time, Go to Frame) then finds the decoder idle, not busy with
    // the frames after the first picture, which are decoded ahead a moment later anyway.
    std::unique_lock<std::mutex> lk(M);
    CvVideo.wait_for(lk, std::chrono::milliseconds(kFirstAheadDelayMs),
                     [&] { return FAbort || FSeekPending || FSerial != 0 || FStepRequests > 0 || !FPlayPaused; });
  }
  while (!FAbort) {
    TPacket p;
    bool newerWaits = false;
    {
      std::unique_lock<std::mutex> lk(M);
      CvVideo.wait(lk, [&] { return FAbort || !FVideoQ.empty(); });
      if (FAbort) break;
      p = FVideoQ.front();
      FVideoQ.pop_front();
      newerWaits = FSeekPending && FSeekBusy;
      if (p.Serial == FSerial && p.Flush) {
        st.Req = FCurSeek;
        st.LatestUs = INT64_MIN;
        st.TargetLooked = false;
        st.TargetFrameUs = INT64_MIN;
      }
      if (!index) index = FSeekIndex;
      // The latest start at or before the seek's target among the packets waiting.
      queuedUs = INT64_MIN;
      if (st.Active && p.Serial == serial && p.Pkt)
        for (const TPacket& q : FVideoQ)
          if (q.Pkt && q.Serial == serial && q.Pkt->pts != AV_NOPTS_VALUE) {
            const int64_t us = FDec.PacketUs(q.Pkt->pts);
            if (us <= SeekLimitUs(st)) queuedUs = std::max(queuedUs, us);
          }
    }
    CvReader.notify_one();
    if (p.Serial != serial) {
      AV.avcodec_flush_buffers(ctx);
      FDec.ResetGraph();
      serial = p.Serial;
      draining = false;
      if (st.Kept) AV.av_frame_unref(st.Kept);
      ResetHistory(st);
      st.Active = p.Flush;
      st.SawKey = st.HiddenKey = false;
      st.FramesBeforeKey = 0;
      FDec.ResetFrameTimes();
    }
    bool stale;
    {
      std::lock_guard<std::mutex> lk(M);
      // A seek waiting to start (none running) makes what is queued before it useless: it
      // is not decoded (the seek flushes the decoder anyway).
      stale = serial != FSerial || (FSeekPending && !FSeekBusy);
    }
    if (stale) {
      if (p.Pkt) AV.av_packet_free(&p.Pkt);
      continue;
    }
    if (p.Flush) continue;
    // However long decoding to the target takes, the player stays the user's: a newer
    // request takes over from a seek that has run for a while, and no seek runs for longer
    // than kSeekLimitUs.
    if (st.Active && st.Req.Started > 0 && newerWaits && NowUs() - st.Req.Started > kSeekYieldUs) {
      YieldSeek(st);
      if (p.Pkt) AV.av_packet_free(&p.Pkt);
      continue;
    }
    if (st.Active && OverLimit(st)) EndSeekEarly(serial, st);
    if (draining) {
      if (p.Pkt) AV.av_packet_free(&p.Pkt);
      continue;
    }
    if (st.Active && !st.TargetLooked && index) FindTargetFrame(st, *index);
    if (p.Pkt) {
      // Before the target, frames nothing refers to need not be decoded at all: a frame
      // is skipped only when another one known to start later still starts at or before
      // the target (its packet was sent or is queued), so the frame whose interval holds
      // the target is always decoded, however far apart the frames lie.
      AVDiscard skip = AVDISCARD_DEFAULT;
      if (st.Active && p.Pkt->pts != AV_NOPTS_VALUE) {
        const int64_t us = FDec.PacketUs(p.Pkt->pts);
        // A step backward decodes every frame of the stretch it keeps for further steps.
        const int64_t window = CollectsHistory(st) ? FBackWindowUs : 0;
        if (FDec.CanSkipNonRef && !FDec.DerivedTimes && !(st.Req.Flags & kNoSkip) &&
            !(p.Pkt->flags & AV_PKT_FLAG_KEY) && us < std::max(st.LatestUs, queuedUs) &&
            us < SeekLimitUs(st) - window) {
          skip = AVDISCARD_NONREF;
          st.MaxSkippedUs = std::max(st.MaxSkippedUs, us);
        }
        if (us <= SeekLimitUs(st)) st.LatestUs = std::max(st.LatestUs, us);
      }
      ctx->skip_frame = skip;
      // Where the packet shows that nothing refers to its picture, it does not even go to
      // the decoder: with frame threads every packet takes the next thread in turn and the
      // decoder hands back the oldest thread's frame before it takes more, so a skipped
      // picture held up the reference picture after it until the one before was done;
      // without them the reference pictures are decoded alongside each other.
      if (skip == AVDISCARD_NONREF && FDec.Disposable(p.Pkt)) {
        AV.av_packet_free(&p.Pkt);
        continue;
      }
      if (st.Active && (p.Pkt->flags & AV_PKT_FLAG_KEY) && (p.Pkt->flags & AV_PKT_FLAG_DISCARD)) st.HiddenKey = true;
      if (AV.avcodec_send_packet(ctx, p.Pkt) >= 0 && FDec.DerivedTimes) FDec.NotePacketTime(p.Pkt);  // damaged packets are skipped
      AV.av_packet_free(&p.Pkt);
    } else if (p.Eof) {
      ctx->skip_frame = AVDISCARD_DEFAULT;
      AV.avcodec_send_packet(ctx, nullptr);
      draining = true;
    }
    bool alive = true;
    for (;;) {
      const int r = AV.avcodec_receive_frame(ctx, f);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
      if (r < 0) break;
      FDec.FixFrameTime(f);
      if (serial == 0 && FDec.TimeUs(f) <= FFirstShownUs) {  // Open has shown it
        AV.av_frame_unref(f);
        continue;
      }
      if (st.Active && SeekFrame(f, serial, st)) {
        AV.av_frame_unref(f);
        continue;
      }
      alive = OutputFrame(f, serial, false, st.Req.Id);
      AV.av_frame_unref(f);
      if (!alive) break;
    }
    if (p.Eof && alive) {
      if (st.Active) {
        // The target lies in the last frame (or beyond the end).
        if (!st.SawKey && st.Req.Target - st.Req.Backoff > 0) {
          if (RequestReseek(serial, st)) continue;
        } else if (st.Kept && st.Kept->buf[0] && SkippedPastKept(st)) {
          if (RequestReseek(serial, st, true)) continue;
        }
      }
      if (st.Active) {
        if (st.Kept && st.Kept->buf[0]) {
          st.Active = false;
          if (OutputFrame(st.Kept, serial, true, st.Req.Id, TakeHistory(st))) AV.av_frame_unref(st.Kept);
        } else {
          FinishSeekNoPicture(serial, st);
        }
      }
      TPicture end;
      end.Eof = true;
      end.Serial = serial;
      PushPicture(std::move(end));
    }
  }
  if (st.Kept) AV.av_frame_free(&st.Kept);
  ResetHistory(st);
  AV.av_frame_free(&f);
}
