// The video player component.
//
// Threads and who owns what ("call down, notify up"):
//   UI thread     - the public members and every notification. Owns FShown* (the picture
//                   on screen, CurrentFrame, CurrentPTS), FState, the screen, and the
//                   session's life: Open creates the contexts and the threads, Stop/Open/
//                   the destructor join the threads and free the contexts. Also owns the
//                   step-back cache (FBack: the pictures just before the one shown, some
//                   still decoded frames) and the scaler that converts those (FUiScaler).
//   reader        - demultiplexes (FFmt) and fills the two packet queues; performs seeks.
//   video         - owns the video decoder (FVCtx), the filter graph and the scaler; turns
//                   packets into full-size RGB pictures and queues them; does the exact
//                   part of a seek (decodes from the key frame to the target picture).
//   presenter     - owns the play clock; takes the pictures from the queue when they are
//                   due (or when a step or seek asks for one) and posts them up.
//   SDL audio     - the audio callback owns the audio decoder and the resampler.
// Everything the threads share lives in TShared and is guarded by its one mutex; the
// threads talk to each other and to the UI thread only through it. Pictures and states
// travel up as TEvent entries, delivered on the UI thread by DeliverEvents (queued call).
// Every seek gets a new serial; packets, pictures and events of older serials are dropped.
//
// Stepping backward: a step-back seek (sfBackward plus kStepBack) decodes from the key frame
// as every exact seek does, but hands the decoded frames just before its target up with
// the target picture (TFrameHistory). The UI thread keeps them in FBack, together with the
// pictures that forward steps leave behind, so further steps backward are served from
// there (converted on the UI thread) without a seek; the picture stepped away from goes back
// to the front of the presenter's queue, so a forward step or playback goes on from there.
#include "player/FFPlayer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "app/AVLib.h"
#include "player/FrameConvert.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kUs = 1000000;
constexpr size_t kMaxVideoPackets = 48;
constexpr size_t kMaxAudioPackets = 400;
constexpr size_t kMaxPictures = 3;
// Shown pictures the UI thread has not taken yet: at least this many are kept, more while
// they fit in this many bytes.
constexpr int kMinWaitingPictures = 4;
constexpr qint64 kMaxWaitingBytes = 64 << 20;
constexpr int64_t kMaxLateness = 80000;  // a picture later than this is skipped when the next is due
constexpr int64_t kPositionGap = 10000;  // OnPosition during playback: more than 10 ms apart
// Memory for the frames kept for stepping backward (decoded frames and pictures).
constexpr qint64 kBackCacheBytes = 128 << 20;
// Internal seek flag: a step backward, which collects the frames before its target.
constexpr TSeekFlags kStepBack = 1u << 8;
// Internal seek flag: decode every frame (a frame skipped on the way proved undecodable).
constexpr TSeekFlags kNoSkip = 1u << 9;
// The most bytes of a packed B-frame stream's placeholder packet (a not-coded picture).
constexpr int kPlaceholderBytes = 10;

int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

int64_t Rescale(int64_t v, AVRational from, AVRational to) { return AV.av_rescale_q(v, from, to); }

struct TPacket {
  AVPacket* Pkt = nullptr;  // null: a marker
  int Serial = 0;
  bool Flush = false;  // first entry of a new serial
  bool Eof = false;    // the stream ended (for this serial)
};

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

// Back: a step backward served from the UI thread's cache.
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
};

void FreePacketQueue(std::deque<TPacket>& q) {
  for (TPacket& p : q)
    if (p.Pkt) AV.av_packet_free(&p.Pkt);
  q.clear();
}

}  // namespace

class TFFPlayerPrivate {
 public:
  explicit TFFPlayerPrivate(TFFPlayer* q) : Q(q) {}
  ~TFFPlayerPrivate() { CloseSession(); }

  TFFPlayer* Q;

  // ---- UI thread ----------------------------------------------------------------------
  QString FVideoFilters;
  TVideoScreen* FScreen = nullptr;
  QImage FShownImage;     // the picture on screen
  QSize FShownDisplay;
  QImage FCurrentFrame;   // what CurrentFrame hands out (overwritten at each call)
  int64_t FShownPts = 0;
  int64_t FLastReported = INT64_MIN;
  bool FOpen = false;
  bool FPaused = false;
  bool FStepping = false;  // the last state reported was psStep
  TPlayState FState = psStop;
  int FGeneration = 0;
  QString FFileName;
  int FFrameWidth = 0, FFrameHeight = 0;
  bool FDeliveryQueued = false;
  // The step-back cache: the pictures just before the one shown, in order, the last one
  // immediately before it; valid for serial FBackSerial only (-1: none).
  struct TBackEntry {
    int64_t Pts = 0;
    QImage Image;        // a picture already shown ...
    QSize Display;
    AVFrame* Frame = nullptr;  // ... or a decoded frame, converted when needed
    qint64 Bytes() const { return Frame ? TFrameHistory::FrameBytes(Frame) : Image.sizeInBytes(); }
  };
  std::deque<TBackEntry> FBack;
  qint64 FBackBytes = 0;
  int FBackSerial = -1;
  TScaler FUiScaler;

  // ---- Fixed for a session (set in Open before the threads start) -----------------------
  AVFormatContext* FFmt = nullptr;
  AVCodecContext* FVCtx = nullptr;
  AVCodecContext* FACtx = nullptr;
  int FVideoIndex = -1, FAudioIndex = -1;
  AVRational FVTimeBase{1, 1}, FATimeBase{1, 1};
  int64_t FOriginTs = 0;  // stream time of position 0 (video time base)
  int64_t FOriginUs = 0;  // the same in microseconds on the container's clock
  int64_t FDuration = 0;
  double FFrameRate = 0;
  int FRotation = 0;  // clockwise degrees applied to every picture
  bool FCanSkipNonRef = false;
  // The container gives some pictures no time, or gives decode times as presentation times
  // (packed B-frames in AVI, some cameras' MP4): pictures take the packets' times in the
  // order the decoder hands them out, as a full decode numbers them. Set by DecodeFirst.
  bool FDerivedTimes = false;
  bool FPackedBFrames = false;
  int64_t FBackWindowUs = 0;  // a step-back seek decodes every frame this close to its target
  std::atomic<bool> FAbort{false};

  // ---- Video thread ---------------------------------------------------------------------
  AVFilterGraph* FGraph = nullptr;
  AVFilterContext* FSrc = nullptr;
  AVFilterContext* FSink = nullptr;
  int FGraphW = 0, FGraphH = 0, FGraphFmt = -1;
  TScaler FScaler;
  int64_t FLastFrameTs = AV_NOPTS_VALUE;  // the last decoded frame's time (stream units)
  bool FFrameHadTime = true;  // the last decoded frame came with a time of its own
  // Derived times: the times of the packets given to the decoder since it was last flushed,
  // smallest first (a heap); each picture the decoder hands out takes the smallest.
  std::vector<int64_t> FPendingTimes;

  // ---- Audio (SDL callback thread once opened) -----------------------------------------
  SDL_AudioDeviceID FAudioDev = 0;
  SDL_AudioSpec FAudioSpec{};
  SwrContext* FSwr = nullptr;
  QByteArray FAudioBuf;
  int FAudioBufPos = 0;
  int64_t FAudioBufPts = 0;  // microseconds of FAudioBuf's first byte
  int FAudioSerial = -1;
  AVFrame* FAudioFrame = nullptr;

  // ---- Shared, guarded by M ----------------------------------------------------------------
  std::mutex M;
  std::condition_variable CvReader, CvVideo, CvPresenter, CvUi;
  std::deque<TPacket> FVideoQ, FAudioQ;
  std::deque<TPicture> FPictures;
  std::deque<TEvent> FEvents;
  int FSerial = 0;              // the serial now being produced
  bool FSeekPending = false;
  TSeekRequest FSeekReq;        // the newest request not yet started
  bool FSeekBusy = false;       // a seek is running (until its picture is queued)
  TSeekRequest FCurSeek;        // the running one
  uint64_t FNextRequestId = 0;
  uint64_t FSeekDoneId = 0;     // the newest request whose picture was shown (or that ended)
  bool FReaderEof = false;
  bool FPlayPaused = true;      // presenter: playing or not
  int FStepRequests = 0;
  bool FEnded = false;          // the presenter met the end of the stream of this serial
  int64_t FClockPts = 0;        // play clock: media time FClockPts at wall time FClockTime
  int64_t FClockTime = 0;
  int64_t FAudioClockPts = INT64_MIN;  // audio clock anchor (set by the callback)
  int64_t FAudioClockTime = 0;
  int64_t FAudioMinPts = INT64_MIN;    // audio before this (a seek target) is dropped
  int64_t FDropped = 0;
  int64_t FPresentedPts = 0;    // the newest picture the presenter posted
  bool FClockFresh = false;     // playback (re)started: the next picture sets the clock

  std::thread FReader, FVideo, FPresenter;

  // ---------------------------------------------------------------------------------------
  void Post(TEvent e) {
    {
      std::lock_guard<std::mutex> lk(M);
      FEvents.push_back(std::move(e));
    }
    CvUi.notify_all();
    QMetaObject::invokeMethod(Q, [this] { DeliverEvents(); }, Qt::QueuedConnection);
  }
  void PostState(TPlayState s) {
    TEvent e;
    e.IsState = true;
    e.State = s;
    e.Generation = FGeneration;
    Post(std::move(e));
  }

  // UI thread: hands every pending event to the screen and the handlers, one at a time
  // (a handler may call back into the player, even re-enter this function).
  void DeliverEvents() {
    for (;;) {
      TEvent e;
      {
        std::lock_guard<std::mutex> lk(M);
        if (FEvents.empty()) return;
        e = std::move(FEvents.front());
        FEvents.pop_front();
      }
      if (e.IsState) {
        if (e.State == psStop) {
          if (e.Generation == FGeneration && FScreen) FScreen->ClearVideoFrame();
        } else if (e.Generation != FGeneration) {
          continue;
        }
        if (e.State == psEnd) FState = psEnd;
        emit Q->OnState(Q, e.State);
        continue;
      }
      if (e.Generation != FGeneration || !FOpen) continue;
      if (e.Image.isNull()) {
        // A seek or step that found nothing decodable: the picture shown stays, reported.
        FLastReported = FShownPts;
        emit Q->OnPosition(Q, FShownPts);
        continue;
      }
      UpdateBack(e);
      FShownImage = e.Image;
      FShownDisplay = e.Display;
      FShownPts = e.Pts;
      if (FScreen) FScreen->ShowVideoFrame(FShownImage, FShownDisplay);
      const bool report = e.Kind != TShowKind::Play || FLastReported == INT64_MIN ||
                          std::llabs(e.Pts - FLastReported) > kPositionGap;
      if (report) {
        FLastReported = e.Pts;
        emit Q->OnPosition(Q, e.Pts);
      }
    }
  }

  // ---- Step-back cache (UI thread) ---------------------------------------------------------
  void ClearBack() {
    for (TBackEntry& b : FBack)
      if (b.Frame) AV.av_frame_free(&b.Frame);
    FBack.clear();
    FBackBytes = 0;
    FBackSerial = -1;
  }
  void PushBack(TBackEntry b) {
    FBackBytes += b.Bytes();
    FBack.push_back(std::move(b));
    while (FBack.size() > 1 && FBackBytes > kBackCacheBytes) {
      FBackBytes -= FBack.front().Bytes();
      if (FBack.front().Frame) AV.av_frame_free(&FBack.front().Frame);
      FBack.pop_front();
    }
  }
  // A picture is about to replace the one shown: keeps the cache true to "the pictures just
  // before the one shown".
  void UpdateBack(TEvent& e) {
    switch (e.Kind) {
      case TShowKind::Back:
        return;  // StepToPreviousFrame took it from the cache
      case TShowKind::Step:
        // The next picture of the same run: the one shown now comes just before it.
        if (FBackSerial == e.Serial && e.Pts > FShownPts && !FShownImage.isNull()) {
          TBackEntry b;
          b.Pts = FShownPts;
          b.Image = FShownImage;
          b.Display = FShownDisplay;
          PushBack(std::move(b));
        } else {
          ClearBack();
        }
        return;
      case TShowKind::First:
      case TShowKind::Seek:
        ClearBack();
        FBackSerial = e.Serial;
        if (e.History) {
          for (TFrameHistory::TEntry& h : e.History->Frames) {
            if (h.Pts >= e.Pts) {
              AV.av_frame_free(&h.Frame);
              continue;
            }
            TBackEntry b;
            b.Pts = h.Pts;
            b.Frame = h.Frame;
            h.Frame = nullptr;
            PushBack(std::move(b));
          }
          e.History->Frames.clear();
          e.History->Bytes = 0;
        }
        return;
      case TShowKind::Play:
        // Playback may skip pictures: the run is not known to be whole any more.
        ClearBack();
        return;
    }
  }

  // Waits until every step and seek asked for has been shown, and delivers what is pending.
  void Settle() {
    {
      std::unique_lock<std::mutex> lk(M);
      const int64_t limit = NowUs() + 10 * kUs;  // a hang is no reason to freeze for long
      while (!FAbort && (FSeekPending || FSeekBusy || FSeekDoneId < FNextRequestId || FStepRequests > 0) &&
             NowUs() < limit)
        CvUi.wait_for(lk, std::chrono::milliseconds(10));
    }
    DeliverEvents();
  }

  // ---- Session ------------------------------------------------------------------------------
  static int Interrupt(void* opaque) { return static_cast<TFFPlayerPrivate*>(opaque)->FAbort.load() ? 1 : 0; }

  void JoinThreads() {
    FAbort = true;
    {
      std::lock_guard<std::mutex> lk(M);
    }
    CvReader.notify_all();
    CvVideo.notify_all();
    CvPresenter.notify_all();
    if (FReader.joinable()) FReader.join();
    if (FVideo.joinable()) FVideo.join();
    if (FPresenter.joinable()) FPresenter.join();
  }

  // Ends the threads and frees everything of the session. UI thread.
  void CloseSession() {
    JoinThreads();
    if (FAudioDev) {
      AV.SDL_CloseAudioDevice(FAudioDev);  // waits for a running callback
      FAudioDev = 0;
    }
    if (!AVLibLoaded()) return;
    FreePacketQueue(FVideoQ);
    FreePacketQueue(FAudioQ);
    FPictures.clear();
    if (FGraph) AV.avfilter_graph_free(&FGraph);
    FSrc = FSink = nullptr;
    FGraphFmt = -1;
    FScaler.Free();
    FUiScaler.Free();
    ClearBack();
    if (FSwr) AV.swr_free(&FSwr);
    if (FAudioFrame) AV.av_frame_free(&FAudioFrame);
    if (FVCtx) AV.avcodec_free_context(&FVCtx);
    if (FACtx) AV.avcodec_free_context(&FACtx);
    if (FFmt) AV.avformat_close_input(&FFmt);
    FAudioBuf.clear();
    FAudioBufPos = 0;
    FVideoIndex = FAudioIndex = -1;
    FAbort = false;
  }

  // ---- Pictures -----------------------------------------------------------------------------
  bool EnsureGraph(const AVFrame* f) {
    if (FVideoFilters.trimmed().isEmpty()) return true;
    if (FGraph && FGraphW == f->width && FGraphH == f->height && FGraphFmt == f->format) return true;
    if (FGraph) AV.avfilter_graph_free(&FGraph);
    FSrc = FSink = nullptr;
    FGraph = AV.avfilter_graph_alloc();
    if (!FGraph) return false;
    const AVRational sar = f->sample_aspect_ratio.num ? f->sample_aspect_ratio : AVRational{1, 1};
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                                .arg(f->width).arg(f->height).arg(f->format)
                                .arg(FVTimeBase.num).arg(FVTimeBase.den).arg(sar.num).arg(sar.den)
                                .toLatin1();
    AVFilterInOut* outputs = nullptr;
    AVFilterInOut* inputs = nullptr;
    bool ok = AV.avfilter_graph_create_filter(&FSrc, AV.avfilter_get_by_name("buffer"), "in", args.constData(),
                                              nullptr, FGraph) >= 0 &&
              AV.avfilter_graph_create_filter(&FSink, AV.avfilter_get_by_name("buffersink"), "out", nullptr,
                                              nullptr, FGraph) >= 0;
    if (ok) {
      outputs = AV.avfilter_inout_alloc();
      inputs = AV.avfilter_inout_alloc();
      ok = outputs && inputs;
    }
    if (ok) {
      outputs->name = AV.av_strdup("in");
      outputs->filter_ctx = FSrc;
      inputs->name = AV.av_strdup("out");
      inputs->filter_ctx = FSink;
      const QByteArray desc = FVideoFilters.toUtf8();
      ok = AV.avfilter_graph_parse_ptr(FGraph, desc.constData(), &inputs, &outputs, nullptr) >= 0 &&
           AV.avfilter_graph_config(FGraph, nullptr) >= 0;
    }
    AV.avfilter_inout_free(&inputs);
    AV.avfilter_inout_free(&outputs);
    if (!ok) {
      AV.avfilter_graph_free(&FGraph);
      FSrc = FSink = nullptr;
      return false;
    }
    FGraphW = f->width;
    FGraphH = f->height;
    FGraphFmt = f->format;
    return true;
  }

  void ResetGraph() {
    if (FGraph) AV.avfilter_graph_free(&FGraph);
    FSrc = FSink = nullptr;
    FGraphFmt = -1;
  }

  bool Convert(const AVFrame* f, QImage& out, QSize& display, TScaler& sc) {
    return ConvertVideoFrame(f, FRotation, out, display, sc);
  }

  // A decoded frame's time (after FixFrameTime) in microseconds from the first frame.
  int64_t TimeUs(const AVFrame* f) const { return Rescale(f->pts - FOriginTs, FVTimeBase, AVRational{1, int(kUs)}); }

  // A packet goes to the decoder: with derived times, its time waits for a picture.
  void NotePacketTime(const AVPacket* p) {
    const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
    if (ts == AV_NOPTS_VALUE) return;
    FPendingTimes.push_back(ts);
    std::push_heap(FPendingTimes.begin(), FPendingTimes.end(), std::greater<int64_t>());
  }
  void ResetFrameTimes() {
    FPendingTimes.clear();
    FLastFrameTs = AV_NOPTS_VALUE;
  }

  // Gives a decoded frame its final time (f->pts, stream units), so that every later look at
  // it agrees: its own presentation time, or with derived times the smallest packet time
  // waiting. A frame without any time follows the previous one by its duration.
  void FixFrameTime(AVFrame* f) {
    int64_t ts = AV_NOPTS_VALUE;
    if (FDerivedTimes) {
      if (!FPendingTimes.empty()) {
        std::pop_heap(FPendingTimes.begin(), FPendingTimes.end(), std::greater<int64_t>());
        ts = FPendingTimes.back();
        FPendingTimes.pop_back();
      }
    } else {
      ts = f->pts != AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp;
    }
    FFrameHadTime = ts != AV_NOPTS_VALUE;
    if (ts == AV_NOPTS_VALUE) {
      if (FLastFrameTs == AV_NOPTS_VALUE) {
        ts = FOriginTs == AV_NOPTS_VALUE ? 0 : FOriginTs;
      } else {
        int64_t step = f->pkt_duration;
        if (step <= 0)
          step = std::max<int64_t>(1, Rescale(FFrameRate > 0 ? int64_t(kUs / FFrameRate) : 40000,
                                              AVRational{1, int(kUs)}, FVTimeBase));
        ts = FLastFrameTs + step;
      }
    }
    // Two pictures never share a time (a muxer may round two onto one): the later one
    // starts a tick after the earlier.
    if (FLastFrameTs != AV_NOPTS_VALUE && ts <= FLastFrameTs) ts = FLastFrameTs + 1;
    FLastFrameTs = ts;
    f->pts = f->best_effort_timestamp = ts;
  }

  // Filters and converts a decoded frame; appends the resulting pictures to out.
  bool MakePictures(AVFrame* f, std::vector<TPicture>& out) {
    if (FVideoFilters.trimmed().isEmpty()) {
      TPicture p;
      p.Pts = TimeUs(f);
      if (!Convert(f, p.Image, p.Display, FScaler)) return false;
      out.push_back(std::move(p));
      return true;
    }
    if (!EnsureGraph(f)) return false;
    if (AV.av_buffersrc_add_frame_flags(FSrc, f, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
    AVFrame* g = AV.av_frame_alloc();
    const AVRational tb = AV.av_buffersink_get_time_base(FSink);
    while (AV.av_buffersink_get_frame(FSink, g) >= 0) {
      TPicture p;
      p.Pts = Rescale(g->pts, tb, AVRational{1, int(kUs)}) - Rescale(FOriginTs, FVTimeBase, AVRational{1, int(kUs)});
      if (Convert(g, p.Image, p.Display, FScaler)) out.push_back(std::move(p));
      AV.av_frame_unref(g);
    }
    AV.av_frame_free(&g);
    return true;
  }

  // ---- Open -------------------------------------------------------------------------------
  bool OpenFile(const QString& fileName, QString* why) {
    const QFileInfo fi(fileName);
    if (!fi.isFile() || fi.size() == 0) {
      *why = QStringLiteral("no such file or an empty file");
      return false;
    }
    FFmt = AV.avformat_alloc_context();
    if (!FFmt) return false;
    FFmt->interrupt_callback.callback = &Interrupt;
    FFmt->interrupt_callback.opaque = this;
    const QByteArray path = QFile::encodeName(fileName);
    if (AV.avformat_open_input(&FFmt, path.constData(), nullptr, nullptr) < 0) {
      FFmt = nullptr;  // freed by avformat_open_input on failure
      *why = QStringLiteral("not a media file");
      return false;
    }
    if (AV.avformat_find_stream_info(FFmt, nullptr) < 0) {
      *why = QStringLiteral("no stream information");
      return false;
    }
    FVideoIndex = AV.av_find_best_stream(FFmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (FVideoIndex < 0) {
      *why = QStringLiteral("no video stream");
      return false;
    }
    AVStream* vs = FFmt->streams[FVideoIndex];
    if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0) {
      *why = QStringLiteral("the video has no picture size");
      return false;
    }
    const AVCodec* vc = AV.avcodec_find_decoder(vs->codecpar->codec_id);
    if (!vc) {
      *why = QStringLiteral("no decoder");
      return false;
    }
    FVCtx = AV.avcodec_alloc_context3(vc);
    if (!FVCtx || AV.avcodec_parameters_to_context(FVCtx, vs->codecpar) < 0) return false;
    FVCtx->thread_count = 0;  // as many as the machine has
    FVCtx->pkt_timebase = vs->time_base;
    // After a seek to an open-GOP key frame the H.264 decoder would hold back frames it has
    // decoded perfectly well; frames before the key frame are dropped by the seek itself.
    FVCtx->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
    if (AV.avcodec_open2(FVCtx, vc, nullptr) < 0) {
      *why = QStringLiteral("the decoder refused the stream");
      return false;
    }
    FVTimeBase = vs->time_base;
    const AVCodecID id = vs->codecpar->codec_id;
    FCanSkipNonRef = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG2VIDEO ||
                     id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG4;
    const AVRational fr = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    FFrameRate = fr.num > 0 && fr.den > 0 ? double(fr.num) / fr.den : 0;
    FRotation = StreamRotation(vs);
    FAudioIndex = AV.av_find_best_stream(FFmt, AVMEDIA_TYPE_AUDIO, -1, FVideoIndex, nullptr, 0);
    FPackedBFrames = id == AV_CODEC_ID_MPEG4 && HasPackedBFrames();
    return true;
  }

  // MPEG-4 Part 2 in AVI with "packed" B-frames (Xvid, DivX): a B-frame travels inside the
  // packet of the frame after it and a placeholder packet of a few bytes takes its place.
  // Such a stream has times for hardly any picture; they are derived (FDerivedTimes).
  // Looks at the first packets, then goes back to the start.
  bool HasPackedBFrames() {
    if (qstrcmp(FFmt->iformat->name, "avi") != 0) return false;
    AVPacket* pkt = AV.av_packet_alloc();
    bool packed = false;
    for (int n = 0; n < 64 && !packed && AV.av_read_frame(FFmt, pkt) >= 0;) {
      if (pkt->stream_index == FVideoIndex) {
        ++n;
        packed = pkt->size > 0 && pkt->size <= kPlaceholderBytes && pkt->pts == AV_NOPTS_VALUE;
      }
      AV.av_packet_unref(pkt);
    }
    AV.av_packet_free(&pkt);
    AV.av_seek_frame(FFmt, FVideoIndex, 0, AVSEEK_FLAG_BACKWARD);
    return packed;
  }

  // Reads and decodes until the first picture. Audio packets met on the way are queued.
  bool DecodeFirst(TPicture& first) {
    AVPacket* pkt = AV.av_packet_alloc();
    AVFrame* f = AV.av_frame_alloc();
    bool got = false, eof = false;
    int64_t bytes = 0;
    bool allPtsAreDts = true;
    ResetFrameTimes();
    std::vector<TPicture> pics;
    while (!got && bytes < (256 << 20)) {
      if (!eof) {
        const int r = AV.av_read_frame(FFmt, pkt);
        if (r < 0) {
          eof = true;
          AV.avcodec_send_packet(FVCtx, nullptr);
        } else {
          bytes += pkt->size;
          if (pkt->stream_index == FVideoIndex) {
            allPtsAreDts = allPtsAreDts && pkt->pts == pkt->dts;
            if (AV.avcodec_send_packet(FVCtx, pkt) >= 0) NotePacketTime(pkt);  // a damaged packet is skipped
            AV.av_packet_unref(pkt);
          } else if (pkt->stream_index == FAudioIndex && FAudioDev) {
            FAudioQ.push_back({AV.av_packet_clone(pkt), 0});
            AV.av_packet_unref(pkt);
          } else {
            AV.av_packet_unref(pkt);
          }
        }
      }
      for (;;) {
        const int r = AV.avcodec_receive_frame(FVCtx, f);
        if (r == AVERROR(EAGAIN)) break;
        if (r < 0) {
          if (eof) goto done;
          break;
        }
        if (FOriginTs == AV_NOPTS_VALUE) {
          // Packets without presentation times, or presentation times equal to the decode
          // times of a stream that reorders its pictures: the times are derived.
          const int reorder = std::max(FVCtx->has_b_frames, FFmt->streams[FVideoIndex]->codecpar->video_delay);
          FDerivedTimes = FPackedBFrames || (allPtsAreDts && reorder > 0);
          if (!FDerivedTimes) FPendingTimes.clear();
          FixFrameTime(f);
          FOriginTs = f->pts;
        } else {
          FixFrameTime(f);
        }
        pics.clear();
        if (MakePictures(f, pics) && !pics.empty()) {
          first = std::move(pics.front());
          got = true;
          // Frames a filter produced from this one beyond the first are shown next.
          for (size_t i = 1; i < pics.size(); ++i) FPictures.push_back(std::move(pics[i]));
        }
        AV.av_frame_unref(f);
        if (got) break;
      }
    }
  done:
    AV.av_frame_free(&f);
    AV.av_packet_free(&pkt);
    return got;
  }

  // ---- Audio ----------------------------------------------------------------------------
  void OpenAudio() {
    if (FAudioIndex < 0) return;
    static bool sdlAudioTried = false, sdlAudioOk = false;
    if (!sdlAudioTried) {
      sdlAudioTried = true;
      sdlAudioOk = AV.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!sdlAudioOk) return;
    // The dummy driver is no sound device: play by the system clock.
    const char* drv = AV.SDL_GetCurrentAudioDriver();
    if (!drv || qstrcmp(drv, "dummy") == 0) return;
    AVStream* as = FFmt->streams[FAudioIndex];
    const AVCodec* ac = AV.avcodec_find_decoder(as->codecpar->codec_id);
    if (!ac) return;
    FACtx = AV.avcodec_alloc_context3(ac);
    if (!FACtx || AV.avcodec_parameters_to_context(FACtx, as->codecpar) < 0 || AV.avcodec_open2(FACtx, ac, nullptr) < 0) {
      if (FACtx) AV.avcodec_free_context(&FACtx);
      return;
    }
    FATimeBase = as->time_base;
    SDL_AudioSpec want{};
    want.freq = FACtx->sample_rate > 0 ? FACtx->sample_rate : 44100;
    want.format = AUDIO_S16SYS;
    want.channels = Uint8(FACtx->ch_layout.nb_channels >= 2 ? 2 : 1);
    want.samples = 1024;
    want.callback = &AudioCallback;
    want.userdata = this;
    FAudioDev = AV.SDL_OpenAudioDevice(nullptr, 0, &want, &FAudioSpec, 0);
    if (!FAudioDev) {
      AV.avcodec_free_context(&FACtx);
      return;
    }
    AVChannelLayout outLayout;
    AV.av_channel_layout_default(&outLayout, FAudioSpec.channels);
    if (AV.swr_alloc_set_opts2(&FSwr, &outLayout, AV_SAMPLE_FMT_S16, FAudioSpec.freq, &FACtx->ch_layout,
                               FACtx->sample_fmt, FACtx->sample_rate, 0, nullptr) < 0 ||
        AV.swr_init(FSwr) < 0) {
      AV.av_channel_layout_uninit(&outLayout);
      AV.SDL_CloseAudioDevice(FAudioDev);
      FAudioDev = 0;
      if (FSwr) AV.swr_free(&FSwr);
      AV.avcodec_free_context(&FACtx);
      return;
    }
    AV.av_channel_layout_uninit(&outLayout);
    FAudioFrame = AV.av_frame_alloc();
  }

  static void AudioCallback(void* userdata, Uint8* stream, int len) {
    static_cast<TFFPlayerPrivate*>(userdata)->FillAudio(stream, len);
  }

  // SDL's audio thread.
  void FillAudio(Uint8* stream, int len) {
    const int bytesPerSec = FAudioSpec.freq * FAudioSpec.channels * 2;
    const int64_t now = NowUs();
    bool anchored = false;
    while (len > 0) {
      if (FAudioBufPos >= FAudioBuf.size()) {
        if (!RefillAudio()) break;
        continue;
      }
      if (!anchored) {
        // The sample written first now sounds after what the device still holds.
        const int64_t pts = FAudioBufPts + int64_t(FAudioBufPos) * kUs / bytesPerSec;
        std::lock_guard<std::mutex> lk(M);
        FAudioClockPts = pts - int64_t(FAudioSpec.samples) * kUs / FAudioSpec.freq;
        FAudioClockTime = now;
        anchored = true;
      }
      const int n = std::min(len, int(FAudioBuf.size()) - FAudioBufPos);
      memcpy(stream, FAudioBuf.constData() + FAudioBufPos, size_t(n));
      FAudioBufPos += n;
      stream += n;
      len -= n;
    }
    if (len > 0) memset(stream, 0, size_t(len));
  }

  // Decodes the next audio frame into FAudioBuf; false when none is ready.
  bool RefillAudio() {
    for (;;) {
      const int r = AV.avcodec_receive_frame(FACtx, FAudioFrame);
      if (r >= 0) {
        const int64_t pts = FAudioFrame->best_effort_timestamp == AV_NOPTS_VALUE
                                ? FAudioBufPts
                                : Rescale(FAudioFrame->best_effort_timestamp, FATimeBase, AVRational{1, int(kUs)}) - FOriginUs;
        const int outSamples = AV.swr_get_out_samples(FSwr, FAudioFrame->nb_samples);
        FAudioBuf.resize(std::max(0, outSamples) * FAudioSpec.channels * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(FAudioBuf.data())};
        const int got = AV.swr_convert(FSwr, out, outSamples, const_cast<const uint8_t**>(FAudioFrame->extended_data),
                                       FAudioFrame->nb_samples);
        const int64_t dur = int64_t(FAudioFrame->nb_samples) * kUs / std::max(1, FACtx->sample_rate);
        AV.av_frame_unref(FAudioFrame);
        if (got <= 0) continue;
        FAudioBuf.resize(got * FAudioSpec.channels * 2);
        FAudioBufPos = 0;
        FAudioBufPts = pts;
        int64_t minPts;
        {
          std::lock_guard<std::mutex> lk(M);
          minPts = FAudioMinPts;
        }
        if (pts + dur <= minPts) continue;  // before the seek target
        return true;
      }
      TPacket p;
      {
        std::lock_guard<std::mutex> lk(M);
        if (FAudioQ.empty()) return false;
        p = FAudioQ.front();
        FAudioQ.pop_front();
      }
      CvReader.notify_one();
      if (p.Serial != FAudioSerial) {
        AV.avcodec_flush_buffers(FACtx);
        FAudioSerial = p.Serial;
      }
      if (p.Pkt) {
        AV.avcodec_send_packet(FACtx, p.Pkt);
        AV.av_packet_free(&p.Pkt);
      }
    }
  }

  void SetAudioPaused(bool paused) {
    if (FAudioDev) AV.SDL_PauseAudioDevice(FAudioDev, paused ? 1 : 0);
  }

  // ---- Reader thread ----------------------------------------------------------------------
  void ReaderLoop() {
    AVPacket* pkt = AV.av_packet_alloc();
    int serial = 0;
    bool eofSent = false;
    while (!FAbort) {
      {
        std::unique_lock<std::mutex> lk(M);
        if (FSeekPending && !FSeekBusy) {
          FCurSeek = FSeekReq;
          FSeekPending = false;
          FSeekBusy = true;
          serial = ++FSerial;
          FreePacketQueue(FVideoQ);
          FreePacketQueue(FAudioQ);
          FPictures.clear();
          FReaderEof = false;
          FEnded = false;
          lk.unlock();
          DoSeek(FCurSeek);
          lk.lock();
          FVideoQ.push_back({nullptr, serial, true, false});
          if (FAudioDev) FAudioQ.push_back({nullptr, serial, true, false});
          eofSent = false;
          CvVideo.notify_all();
          CvPresenter.notify_all();
          continue;
        }
        const bool full = FVideoQ.size() >= kMaxVideoPackets;
        if (full || eofSent) {
          CvReader.wait_for(lk, std::chrono::milliseconds(50));
          continue;
        }
      }
      const int r = AV.av_read_frame(FFmt, pkt);
      if (r < 0) {
        if (r == AVERROR(EAGAIN)) continue;
        std::lock_guard<std::mutex> lk(M);
        if (serial == FSerial) {
          FVideoQ.push_back({nullptr, serial, false, true});
          FReaderEof = true;
          eofSent = true;
          CvVideo.notify_all();
        }
        continue;
      }
      std::lock_guard<std::mutex> lk(M);
      if (serial != FSerial) {
        AV.av_packet_unref(pkt);
        continue;
      }
      if (pkt->stream_index == FVideoIndex) {
        FVideoQ.push_back({AV.av_packet_clone(pkt), serial});
        CvVideo.notify_all();
      } else if (pkt->stream_index == FAudioIndex && FAudioDev) {
        if (FAudioQ.size() >= kMaxAudioPackets) {  // sound not consumed (paused, stepping)
          if (FAudioQ.front().Pkt) AV.av_packet_free(&FAudioQ.front().Pkt);
          FAudioQ.pop_front();
        }
        FAudioQ.push_back({AV.av_packet_clone(pkt), serial});
      }
      AV.av_packet_unref(pkt);
    }
    AV.av_packet_free(&pkt);
  }

  void DoSeek(const TSeekRequest& s) {
    int64_t posUs = s.Target - s.Backoff;
    int64_t ts = FOriginTs + Rescale(std::max<int64_t>(posUs, 0), AVRational{1, int(kUs)}, FVTimeBase);
    // The last frame before a key frame's own time lies before that key frame.
    if ((s.Flags & sfBackward) && s.Backoff == 0 && ts > FOriginTs) --ts;
    if (posUs <= 0) {
      // From the very start: by position where the format allows it (a search by time
      // in a transport stream may land a little after the first key frame).
      const QByteArray fmt = FFmt->iformat->name;
      if ((fmt == "mpegts" || fmt == "mpeg") && FFmt->pb && AV.av_seek_frame(FFmt, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
        return;
      if (AV.av_seek_frame(FFmt, FVideoIndex, FOriginTs, AVSEEK_FLAG_BACKWARD) < 0)
        AV.avformat_seek_file(FFmt, -1, INT64_MIN, FFmt->start_time == AV_NOPTS_VALUE ? 0 : FFmt->start_time,
                              INT64_MAX, 0);
      return;
    }
    if (AV.av_seek_frame(FFmt, FVideoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
      AV.av_seek_frame(FFmt, FVideoIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  }

  // ---- Video thread -------------------------------------------------------------------------
  struct TSeekState {
    bool Active = false;
    TSeekRequest Req;
    bool SawKey = false;
    int FramesBeforeKey = 0;
    AVFrame* Kept = nullptr;
    int64_t KeptPts = 0;
    // A step backward: the frames before Kept (those after every frame left undecoded).
    std::shared_ptr<TFrameHistory> History;
    int64_t MaxSkippedUs = INT64_MIN;  // the latest frame left undecoded
    int64_t LatestUs = INT64_MIN;      // the latest start at or before the target sent so far
  };
  static bool SkippedPastKept(const TSeekState& st) {
    return !(st.Req.Flags & kNoSkip) && st.MaxSkippedUs > st.KeptPts;
  }
  // The latest time the seek's picture may start at.
  static int64_t SeekLimitUs(const TSeekState& st) {
    return st.Req.Target - ((st.Req.Flags & sfBackward) ? 1 : 0);
  }

  bool CollectsHistory(const TSeekState& st) const {
    return (st.Req.Flags & kStepBack) && FVideoFilters.trimmed().isEmpty();
  }
  // Drops what the cache cannot use: frames at or before one left undecoded, the oldest
  // beyond the memory limit.
  static void TrimHistory(TSeekState& st) {
    if (!st.History) return;
    while (!st.History->Frames.empty() && (st.History->Frames.front().Pts <= st.MaxSkippedUs ||
                                            st.History->Bytes > kBackCacheBytes))
      st.History->PopFront();
  }
  void ResetHistory(TSeekState& st) {
    if (st.History) st.History->Clear();
    st.MaxSkippedUs = INT64_MIN;
  }
  // The history to send with the seek's target picture (the state starts a new one).
  std::shared_ptr<TFrameHistory> TakeHistory(TSeekState& st) {
    TrimHistory(st);
    std::shared_ptr<TFrameHistory> h = std::move(st.History);
    st.History.reset();
    st.MaxSkippedUs = INT64_MIN;
    return h;
  }

  // Queues a picture for the presenter; waits while the queue is full. False when the
  // picture's serial became stale or the session ends.
  bool PushPicture(TPicture p) {
    std::unique_lock<std::mutex> lk(M);
    CvVideo.wait(lk, [&] { return FAbort || p.Serial != FSerial || FSeekPending || FPictures.size() < kMaxPictures; });
    if (FAbort || p.Serial != FSerial) return false;
    if (FSeekPending && !p.SeekTarget && !FSeekBusy) return false;  // a newer seek waits: drop
    if (p.SeekTarget) FSeekBusy = false;  // the next request may start
    FPictures.push_back(std::move(p));
    CvPresenter.notify_all();
    CvReader.notify_all();
    return true;
  }

  bool OutputFrame(AVFrame* f, int serial, bool seekTarget, uint64_t reqId,
                   std::shared_ptr<TFrameHistory> history = {}) {
    std::vector<TPicture> pics;
    MakePictures(f, pics);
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

  void FinishSeekNoPicture(int serial, TSeekState& st) {
    st.Active = false;
    EndSeekWithoutPicture(serial, st.Req.Id);
  }
  // A seek found nothing to show (nothing decodable where it looked): it is over all the
  // same, and it is answered with the picture still shown, the nearest one decodable.
  void EndSeekWithoutPicture(int serial, uint64_t reqId) {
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
        QMetaObject::invokeMethod(Q, [this] { DeliverEvents(); }, Qt::QueuedConnection);
      }
    }
    CvUi.notify_all();
    CvReader.notify_all();
  }

  // The seek landed after its target (or found no key frame before the end): seek again
  // from further back, unless a newer request is waiting.
  void RequestReseek(int serial, TSeekState& st, bool noSkip = false) {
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
  }

  // The exact part of a seek: a decoded frame while looking for the target.
  // Returns true when f was consumed (kept or dropped).
  bool SeekFrame(AVFrame* f, int serial, TSeekState& st) {
    const int64_t pts = TimeUs(f);
    // An intra picture; the decoder also flags the leading B-frames of an open GOP, which
    // refer to pictures before the seek point.
    const bool key = f->pict_type == AV_PICTURE_TYPE_I ||
                     (f->key_frame && f->pict_type != AV_PICTURE_TYPE_B && f->pict_type != AV_PICTURE_TYPE_P);
    if (!st.SawKey) {
      const bool fromStart = st.Req.Target - st.Req.Backoff <= 0;
      if (!key && ++st.FramesBeforeKey < 600) return true;  // undecodable leftovers
      st.SawKey = true;
      // A key frame without a time of its own cannot be placed: start further back as well.
      const bool past = (st.Req.Flags & sfBackward) ? pts >= st.Req.Target : pts > st.Req.Target;
      if ((past || !FFrameHadTime) && !fromStart && !(st.Req.Flags & sfKeyFrame)) {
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
        return true;
      }
      // The first frame is already past the target (target before the first frame).
      st.Active = false;
      OutputFrame(f, serial, true, st.Req.Id);
      return true;
    }
    // f is past the target: the kept frame is the one whose interval holds it, unless a
    // frame skipped after it never came (it proved undecodable): then decode them all.
    if (SkippedPastKept(st)) {
      RequestReseek(serial, st, true);
      return true;
    }
    st.Active = false;
    if (!OutputFrame(st.Kept, serial, true, st.Req.Id, TakeHistory(st))) return true;
    AV.av_frame_unref(st.Kept);
    return false;  // f is shown next, as usual
  }

  void VideoLoop() {
    AVFrame* f = AV.av_frame_alloc();
    int serial = 0;
    TSeekState st;
    bool draining = false;
    int64_t queuedUs = INT64_MIN;
    while (!FAbort) {
      TPacket p;
      {
        std::unique_lock<std::mutex> lk(M);
        CvVideo.wait(lk, [&] { return FAbort || !FVideoQ.empty(); });
        if (FAbort) break;
        p = FVideoQ.front();
        FVideoQ.pop_front();
        if (p.Serial == FSerial && p.Flush) {
          st.Req = FCurSeek;
          st.LatestUs = INT64_MIN;
        }
        // The latest start at or before the seek's target among the packets waiting.
        queuedUs = INT64_MIN;
        if (st.Active && p.Serial == serial && p.Pkt)
          for (const TPacket& q : FVideoQ)
            if (q.Pkt && q.Serial == serial && q.Pkt->pts != AV_NOPTS_VALUE) {
              const int64_t us = Rescale(q.Pkt->pts - FOriginTs, FVTimeBase, AVRational{1, int(kUs)});
              if (us <= SeekLimitUs(st)) queuedUs = std::max(queuedUs, us);
            }
      }
      CvReader.notify_one();
      if (p.Serial != serial) {
        AV.avcodec_flush_buffers(FVCtx);
        ResetGraph();
        serial = p.Serial;
        draining = false;
        if (st.Kept) AV.av_frame_unref(st.Kept);
        ResetHistory(st);
        st.Active = p.Flush;
        st.SawKey = false;
        st.FramesBeforeKey = 0;
        ResetFrameTimes();
      }
      bool stale;
      {
        std::lock_guard<std::mutex> lk(M);
        stale = serial != FSerial;
      }
      if (stale) {
        if (p.Pkt) AV.av_packet_free(&p.Pkt);
        continue;
      }
      if (p.Flush) continue;
      if (draining) {
        if (p.Pkt) AV.av_packet_free(&p.Pkt);
        continue;
      }
      if (p.Pkt) {
        // Before the target, frames nothing refers to need not be decoded at all: a frame
        // is skipped only when another one known to start later still starts at or before
        // the target (its packet was sent or is queued), so the frame whose interval holds
        // the target is always decoded, however far apart the frames lie.
        AVDiscard skip = AVDISCARD_DEFAULT;
        if (st.Active && p.Pkt->pts != AV_NOPTS_VALUE) {
          const int64_t us = Rescale(p.Pkt->pts - FOriginTs, FVTimeBase, AVRational{1, int(kUs)});
          // A step backward decodes every frame of the stretch it keeps for further steps.
          const int64_t window = CollectsHistory(st) ? FBackWindowUs : 0;
          if (FCanSkipNonRef && !FDerivedTimes && !(st.Req.Flags & kNoSkip) && !(p.Pkt->flags & AV_PKT_FLAG_KEY) &&
              us < std::max(st.LatestUs, queuedUs) && us < SeekLimitUs(st) - window) {
            skip = AVDISCARD_NONREF;
            st.MaxSkippedUs = std::max(st.MaxSkippedUs, us);
          }
          if (us <= SeekLimitUs(st)) st.LatestUs = std::max(st.LatestUs, us);
        }
        FVCtx->skip_frame = skip;
        if (AV.avcodec_send_packet(FVCtx, p.Pkt) >= 0 && FDerivedTimes) NotePacketTime(p.Pkt);  // damaged packets are skipped
        AV.av_packet_free(&p.Pkt);
      } else if (p.Eof) {
        FVCtx->skip_frame = AVDISCARD_DEFAULT;
        AV.avcodec_send_packet(FVCtx, nullptr);
        draining = true;
      }
      bool alive = true;
      for (;;) {
        const int r = AV.avcodec_receive_frame(FVCtx, f);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) break;
        if (r < 0) break;
        FixFrameTime(f);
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
            RequestReseek(serial, st);
            continue;
          }
          if (st.Kept && st.Kept->buf[0] && SkippedPastKept(st)) {
            RequestReseek(serial, st, true);
            continue;
          }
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

  // ---- Presenter thread ---------------------------------------------------------------------
  int64_t ClockNow() const {  // under M
    if (FPlayPaused) return FClockPts;
    return FClockPts + (NowUs() - FClockTime);
  }

  void Show(TPicture& p, TShowKind kind) {  // under M
    FPresentedPts = p.Pts;
    if (kind == TShowKind::Play) {
      // When the UI thread falls behind (it is busy), the oldest playback pictures it has
      // not taken are skipped, like late frames; a few are kept so that a short stall
      // neither loses them nor lets memory grow.
      int waiting = 0;
      qint64 bytes = p.Image.sizeInBytes();
      for (const TEvent& e : FEvents)
        if (!e.IsState && e.Kind == TShowKind::Play) {
          ++waiting;
          bytes += e.Image.sizeInBytes();
        }
      for (auto it = FEvents.begin(); it != FEvents.end() && waiting >= kMinWaitingPictures && bytes > kMaxWaitingBytes;) {
        if (!it->IsState && it->Kind == TShowKind::Play) {
          bytes -= it->Image.sizeInBytes();
          it = FEvents.erase(it);
          --waiting;
          ++FDropped;
        } else {
          ++it;
        }
      }
    }
    TEvent e;
    e.Generation = FGeneration;
    e.Image = std::move(p.Image);
    e.Display = p.Display;
    e.Pts = p.Pts;
    e.Kind = kind;
    e.Serial = p.Serial;
    e.History = std::move(p.History);
    FEvents.push_back(std::move(e));
    CvUi.notify_all();
    QMetaObject::invokeMethod(Q, [this] { DeliverEvents(); }, Qt::QueuedConnection);
  }

  void PresenterLoop() {
    std::unique_lock<std::mutex> lk(M);
    while (!FAbort) {
      // Pictures of an older serial are never shown.
      while (!FPictures.empty() && FPictures.front().Serial != FSerial) FPictures.pop_front();
      if (FPictures.empty()) {
        CvVideo.notify_all();
        CvPresenter.wait_for(lk, std::chrono::milliseconds(20));
        continue;
      }
      TPicture& front = FPictures.front();
      if (front.Eof) {
        // The end: reported once when playback gets there, and for every step beyond it.
        if (FStepRequests > 0 || (!FPlayPaused && !FEnded)) {
          FEnded = true;
          FStepRequests = 0;
          TEvent e;
          e.IsState = true;
          e.State = psEnd;
          e.Generation = FGeneration;
          FEvents.push_back(std::move(e));
          QMetaObject::invokeMethod(Q, [this] { DeliverEvents(); }, Qt::QueuedConnection);
        }
        CvPresenter.wait_for(lk, std::chrono::milliseconds(50));
        continue;
      }
      if (front.SeekTarget) {
        TPicture p = std::move(front);
        FPictures.pop_front();
        FClockPts = p.Pts;
        FClockTime = NowUs();
        FAudioMinPts = p.Pts;
        FSeekDoneId = std::max(FSeekDoneId, p.RequestId);
        FClockFresh = true;
        Show(p, TShowKind::Seek);
        CvVideo.notify_all();
        continue;
      }
      if (FStepRequests > 0) {
        --FStepRequests;
        TPicture p = std::move(front);
        FPictures.pop_front();
        FClockPts = p.Pts;
        FClockTime = NowUs();
        Show(p, TShowKind::Step);
        CvVideo.notify_all();
        continue;
      }
      if (FPlayPaused) {
        CvPresenter.wait(lk);
        continue;
      }
      // Playing: follow the sound when there is some.
      const int64_t now = NowUs();
      if (FAudioDev && FAudioClockPts != INT64_MIN && now - FAudioClockTime < 500000) {
        const int64_t audio = FAudioClockPts + (now - FAudioClockTime);
        const int64_t sys = ClockNow();
        if (std::llabs(audio - sys) > 40000) {
          FClockPts = audio;
          FClockTime = now;
        }
      }
      if (FClockFresh && !FAudioDev) {
        // The first picture after starting or resuming sets the clock: the time it took
        // to decode is no reason to drop what follows.
        FClockFresh = false;
        if (front.Pts < ClockNow()) {
          FClockPts = front.Pts;
          FClockTime = NowUs();
        }
      }
      const int64_t clock = ClockNow();
      const int64_t delay = front.Pts - clock;
      if (delay > 1000) {
        CvPresenter.wait_for(lk, std::chrono::microseconds(std::min<int64_t>(delay, 20000)));
        continue;
      }
      // Behind: the next picture is due as well and this one is late by more than a
      // moment's scheduling delay (a busy machine): skip it to catch up.
      if (FPictures.size() > 1 && !FPictures[1].Eof && !FPictures[1].SeekTarget && FPictures[1].Pts <= clock &&
          clock - front.Pts > kMaxLateness) {
        FPictures.pop_front();
        ++FDropped;
        CvVideo.notify_all();
        continue;
      }
      TPicture p = std::move(front);
      FPictures.pop_front();
      Show(p, TShowKind::Play);
      CvVideo.notify_all();
    }
  }

  void StartThreads() {
    FAbort = false;
    FReader = std::thread([this] { ReaderLoop(); });
    FVideo = std::thread([this] { VideoLoop(); });
    FPresenter = std::thread([this] { PresenterLoop(); });
  }

  void SetPlaying(bool playing) {
    {
      std::lock_guard<std::mutex> lk(M);
      if (playing == !FPlayPaused) return;
      FClockPts = FPresentedPts;
      FClockTime = NowUs();
      FPlayPaused = !playing;
      FAudioClockPts = INT64_MIN;
      if (!playing) {
        // Playback pictures posted but not yet on screen go back to the queue: the screen
        // stops at what the user sees now, and the next step shows the frame after it.
        std::vector<TPicture> back;
        for (auto it = FEvents.begin(); it != FEvents.end();) {
          if (!it->IsState && it->Kind == TShowKind::Play && it->Generation == FGeneration) {
            if (it->Serial == FSerial) {
              TPicture pic;
              pic.Image = std::move(it->Image);
              pic.Pts = it->Pts;
              pic.Display = it->Display;
              pic.Serial = it->Serial;
              back.push_back(std::move(pic));
            }
            it = FEvents.erase(it);
          } else {
            ++it;
          }
        }
        for (auto it = back.rbegin(); it != back.rend(); ++it) FPictures.push_front(std::move(*it));
        if (!back.empty()) FPresentedPts = FShownPts;
        FClockPts = FPresentedPts;
      }
      // Sound held back while paused or stepping must not drag the picture back.
      if (playing) FAudioMinPts = FPresentedPts;
      FClockFresh = playing;
    }
    SetAudioPaused(!playing);
    CvPresenter.notify_all();
  }
};

// ============================================================================================

TFFPlayer::TFFPlayer(QObject* parent) : TCustomPlayer(parent), d(std::make_unique<TFFPlayerPrivate>(this)) {
  qRegisterMetaType<TPlayState>("TPlayState");
}

TFFPlayer::~TFFPlayer() { d->CloseSession(); }

bool TFFPlayer::AVLibLoaded() { return ::AVLibLoaded(); }

bool TFFPlayer::LoadAVLib(const QString& APath) {
  if (!::LoadAVLib(APath)) return false;
  AV.av_log_set_level(AV_LOG_QUIET);
  return true;
}

bool TFFPlayer::Open(const QString& AFileName, TVideoScreen* AScreenHandle, bool APaused) {
  if (d->FOpen) Stop(true);
  d->CloseSession();
  ++d->FGeneration;
  {
    std::lock_guard<std::mutex> lk(d->M);
    d->FSerial = 0;
    d->FSeekPending = d->FSeekBusy = false;
    d->FReaderEof = d->FEnded = false;
    d->FPlayPaused = true;
    d->FStepRequests = 0;
    d->FAudioClockPts = INT64_MIN;
    d->FAudioMinPts = INT64_MIN;
    d->FDropped = 0;
  }
  d->FScreen = AScreenHandle;
  d->FShownImage = QImage();
  d->FCurrentFrame = QImage();
  d->FShownPts = 0;
  d->FLastReported = INT64_MIN;
  d->FStepping = false;
  d->FFileName.clear();
  if (!::AVLibLoaded()) return false;
  AV.av_log_set_level(AV_LOG_QUIET);

  QString why;
  d->FOriginTs = AV_NOPTS_VALUE;
  d->FAudioSerial = -1;
  TPicture first;
  bool ok = d->OpenFile(AFileName, &why);
  if (ok) d->OpenAudio();
  if (ok) ok = d->DecodeFirst(first);
  if (!ok) {
    d->CloseSession();
    return false;
  }
  AVStream* vs = d->FFmt->streams[d->FVideoIndex];
  d->FOriginUs = Rescale(d->FOriginTs, vs->time_base, AVRational{1, int(kUs)});
  int64_t dur = 0;
  if (d->FFmt->duration > 0) {
    const int64_t start = d->FFmt->start_time == AV_NOPTS_VALUE ? 0 : d->FFmt->start_time;
    dur = d->FFmt->duration - (d->FOriginUs - start);
  } else if (vs->duration > 0) {
    dur = Rescale(vs->duration, vs->time_base, AVRational{1, int(kUs)});
  }
  d->FDuration = std::max<int64_t>(dur, 0);
  {
    // About as many frames as the step-back cache holds, at most 32: each one costs a
    // decode the exact seek would skip (fewer where the frame rate varies: the cache then
    // starts later, never with a gap).
    const int64_t frameBytes = std::max<int64_t>(1, int64_t(vs->codecpar->width) * vs->codecpar->height * 3 / 2);
    const int64_t frames = std::min<int64_t>(kBackCacheBytes / frameBytes + 2, 32);
    const int64_t frameUs = d->FFrameRate > 0 ? int64_t(kUs / d->FFrameRate) : 40000;
    d->FBackWindowUs = frames * frameUs;
  }
  first.Pts = 0;
  d->FFrameWidth = first.Image.width();
  d->FFrameHeight = first.Image.height();
  d->FFileName = AFileName;
  d->FOpen = true;
  d->FPaused = APaused;
  d->FState = APaused ? psPause : psPlay;
  d->FShownImage = first.Image;
  d->FShownDisplay = first.Display;
  {
    std::lock_guard<std::mutex> lk(d->M);
    d->FClockPts = 0;
    d->FPresentedPts = 0;
    d->FClockTime = NowUs();
    for (TPicture& p : d->FPictures) p.Serial = 0;
  }

  int screenW = first.Display.width(), screenH = first.Display.height();
  emit OnFileOpen(this, d->FDuration, d->FFrameWidth, d->FFrameHeight, &screenW, &screenH);
  if (!d->FOpen) return false;  // a handler closed it again

  // The first picture: on screen now, reported like every other one.
  TEvent e;
  e.Generation = d->FGeneration;
  e.Image = first.Image;
  e.Display = first.Display;
  e.Pts = 0;
  e.Kind = TShowKind::First;
  d->Post(std::move(e));
  if (d->FScreen) d->FScreen->ShowVideoFrame(d->FShownImage, d->FShownDisplay);
  d->StartThreads();
  if (!APaused) {
    d->SetPlaying(true);
    d->PostState(psPlay);
  }
  return true;
}

void TFFPlayer::Pause() {
  if (!d->FOpen || d->FPaused) return;
  d->FPaused = true;
  d->FStepping = false;
  d->FState = psPause;
  d->SetPlaying(false);
  d->PostState(psPause);
}

void TFFPlayer::Resume() {
  if (!d->FOpen || !d->FPaused) return;
  d->FPaused = false;
  d->FStepping = false;
  d->FState = psResume;
  {
    std::lock_guard<std::mutex> lk(d->M);
    d->FStepRequests = 0;
  }
  d->SetPlaying(true);
  d->PostState(psResume);
}

void TFFPlayer::TogglePause() {
  if (!d->FOpen) return;
  if (d->FPaused)
    Resume();
  else
    Pause();
}

void TFFPlayer::StepToNextFrame() {
  if (!d->FOpen) return;
  if (!d->FPaused) {
    d->FPaused = true;
    d->SetPlaying(false);
  }
  if (!d->FStepping) {
    d->FStepping = true;
    d->FState = psStep;
    d->PostState(psStep);
  }
  {
    std::lock_guard<std::mutex> lk(d->M);
    ++d->FStepRequests;
  }
  d->CvPresenter.notify_all();
}

void TFFPlayer::StepToPreviousFrame() {
  if (!d->FOpen) return;
  const bool wasPlaying = !d->FPaused;
  if (wasPlaying) {
    d->FPaused = true;
    d->SetPlaying(false);
  }
  // Steps and seeks still on their way land first: the step goes back from what they show.
  d->Settle();
  if (!d->FOpen) return;  // a handler closed the video
  if (d->FShownPts <= 0) {  // the first frame: nothing before it
    if (wasPlaying) {
      d->FStepping = false;
      d->FState = psPause;
      d->PostState(psPause);
    }
    return;
  }
  if (!d->FStepping) {
    d->FStepping = true;
    d->FState = psStep;
    d->PostState(psStep);
  }
  int serial;
  qint64 queued = d->FShownImage.sizeInBytes();
  {
    std::lock_guard<std::mutex> lk(d->M);
    serial = d->FSerial;
    for (const TPicture& p : d->FPictures) queued += p.Image.sizeInBytes();
  }
  // The pictures stepped away from wait in the presenter's queue; beyond the memory limit
  // a seek starts afresh instead.
  if (d->FBack.empty() || d->FBackSerial != serial || queued > kBackCacheBytes) {
    // Nothing kept: one exact seek to the last frame before this one, which brings the
    // frames before that along for the next steps.
    d->ClearBack();
    Seek(d->FShownPts, sfBackward | kStepBack);
    return;
  }
  TFFPlayerPrivate::TBackEntry b = std::move(d->FBack.back());
  d->FBack.pop_back();
  d->FBackBytes -= b.Bytes();
  if (b.Frame) {
    QImage image;
    QSize display;
    const bool ok = d->Convert(b.Frame, image, display, d->FUiScaler);
    AV.av_frame_free(&b.Frame);
    if (!ok) {
      d->ClearBack();
      Seek(d->FShownPts, sfBackward | kStepBack);
      return;
    }
    b.Image = std::move(image);
    b.Display = display;
  }
  {
    std::lock_guard<std::mutex> lk(d->M);
    // The picture stepped away from is the next one again, for a step forward or playback.
    TPicture next;
    next.Image = d->FShownImage;
    next.Display = d->FShownDisplay;
    next.Pts = d->FShownPts;
    next.Serial = serial;
    d->FPictures.push_front(std::move(next));
    d->FPresentedPts = d->FClockPts = b.Pts;
    d->FClockTime = NowUs();
    d->FEnded = false;
  }
  TEvent e;
  e.Generation = d->FGeneration;
  e.Image = std::move(b.Image);
  e.Display = b.Display;
  e.Pts = b.Pts;
  e.Kind = TShowKind::Back;
  e.Serial = serial;
  d->Post(std::move(e));
}

void TFFPlayer::Stop(bool AWaitForStop) {
  if (!d->FOpen) return;
  d->FOpen = false;
  d->FPaused = false;
  d->FStepping = false;
  d->FState = psStop;
  d->FShownImage = QImage();
  d->FCurrentFrame = QImage();
  d->FShownPts = 0;
  d->ClearBack();
  d->FAbort = true;
  d->CvReader.notify_all();
  d->CvVideo.notify_all();
  d->CvPresenter.notify_all();
  d->SetAudioPaused(true);
  if (d->FScreen) d->FScreen->ClearVideoFrame();
  d->PostState(psStop);
  if (AWaitForStop) {
    d->CloseSession();
  } else {
    const int gen = d->FGeneration;
    QMetaObject::invokeMethod(this, [this, gen] {
      if (gen == d->FGeneration && !d->FOpen) d->CloseSession();
    }, Qt::QueuedConnection);
  }
}

void TFFPlayer::Seek(int64_t APTS, TSeekFlags ASeekFlags, bool AWaitForSeekEnd) {
  if (!d->FOpen) return;
  uint64_t id;
  {
    std::lock_guard<std::mutex> lk(d->M);
    id = ++d->FNextRequestId;
    d->FSeekReq = TSeekRequest{std::max<int64_t>(APTS, 0), ASeekFlags, id, 0};
    d->FSeekPending = true;
  }
  d->CvReader.notify_all();
  d->CvVideo.notify_all();
  if (!AWaitForSeekEnd) return;
  {
    std::unique_lock<std::mutex> lk(d->M);
    d->CvUi.wait_for(lk, std::chrono::seconds(60), [&] { return d->FSeekDoneId >= id || d->FAbort; });
  }
  d->DeliverEvents();
}

QImage& TFFPlayer::CurrentFrame() {
  d->FCurrentFrame = d->FOpen ? d->FShownImage : QImage();
  return d->FCurrentFrame;
}

int64_t TFFPlayer::CurrentPTS() const { return d->FOpen ? d->FShownPts : 0; }
QString TFFPlayer::VideoFilters() const { return d->FVideoFilters; }
void TFFPlayer::SetVideoFilters(const QString& AFilters) { d->FVideoFilters = AFilters; }
bool TFFPlayer::IsOpen() const { return d->FOpen; }
bool TFFPlayer::Paused() const { return d->FPaused; }
TPlayState TFFPlayer::State() const { return d->FState; }
int64_t TFFPlayer::Duration() const { return d->FOpen ? d->FDuration : 0; }
int TFFPlayer::FrameWidth() const { return d->FOpen ? d->FFrameWidth : 0; }
int TFFPlayer::FrameHeight() const { return d->FOpen ? d->FFrameHeight : 0; }
double TFFPlayer::FrameRate() const { return d->FOpen ? d->FFrameRate : 0; }
bool TFFPlayer::HasAudio() const { return d->FOpen && d->FAudioDev != 0; }
QString TFFPlayer::FileName() const { return d->FFileName; }
int64_t TFFPlayer::DroppedFrames() const {
  std::lock_guard<std::mutex> lk(d->M);
  return d->FDropped;
}
