#pragma once
// The inside of TFFPlayer: one session (an open file) played by three threads of its own
// and the sound device's thread, "call down, notify up".
//
// Threads and who owns what:
//   UI thread     - the public members and every notification (FFPlayer.cpp). Owns the
//                   fields under "UI thread" below and the session's life: Open creates the
//                   contexts and the threads, Stop/Open/the destructor join the threads and
//                   free the contexts. Also owns the step-back store (FBack).
//   reader        - demultiplexes (FFmt) and fills the video packet queue and the sound's
//                   queue; performs seeks (PlayerReader.cpp).
//   video         - owns the video decoder's working state (FDec: codec, filter graph,
//                   scaler, frame times); turns packets into full-size RGB pictures and
//                   queues them; does the exact part of a seek, decoding from the key frame
//                   to the target picture (PlayerVideo.cpp).
//   presenter     - owns the play clock; takes the pictures from the queue when they are
//                   due (or when a step or seek asks for one) and posts them up
//                   (PlayerPresenter.cpp).
//   sound device  - TAudioOutput decodes and plays the sound (AudioOutput.h).
//   indexer       - TFrameIndexer reads the file's packets on a demultiplexer of its own for
//                   the frame index (FrameIndex.h); it shares nothing with the others and
//                   hands its result to the UI thread (IndexReady) by a queued call.
// Everything the threads share is under "guarded by M" below; the threads talk to each
// other and to the UI thread only through those fields. Pictures and states travel up as
// TEvent entries, delivered on the UI thread by DeliverEvents (a queued call). Every seek
// gets a new serial; packets, pictures and events of older serials are dropped.
//
// Stepping backward: a step-back seek (sfBackward plus kStepBack) decodes from the key frame
// as every exact seek does, but hands the decoded frames just before its target up with
// the target picture (TFrameHistory). The UI thread keeps them in FBack, together with the
// pictures that forward steps leave behind, so further steps backward are served from
// there (converted on the UI thread) without a seek; the picture stepped away from goes back
// to the front of the presenter's queue, so a forward step or playback goes on from there.
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "player/AudioOutput.h"
#include "player/FFPlayer.h"
#include "player/FrameIndex.h"
#include "player/PlayerTypes.h"
#include "player/StepBackStore.h"
#include "player/VideoDecoder.h"

class TFFPlayerPrivate {
 public:
  explicit TFFPlayerPrivate(TFFPlayer* q) : Q(q) {}
  ~TFFPlayerPrivate() { CloseSession(); }

  TFFPlayer* Q;

  // ---- UI thread ----------------------------------------------------------------------
  QString FVideoFilters;
  TVideoScreen* FScreen = nullptr;
  QImage FShownImage;  // the picture on screen (CurrentFrame)
  QSize FShownDisplay;
  int64_t FShownPts = 0;
  int64_t FLastReported = INT64_MIN;
  bool FOpen = false;
  bool FPaused = false;
  bool FStepping = false;  // the last state reported was psStep
  TPlayState FState = psStop;
  int FGeneration = 0;
  QString FFileName;
  QString FOpenFailure;  // why the last Open failed
  int FFrameWidth = 0, FFrameHeight = 0;
  TStepBackStore FBack;
  // The frame index of the open video, built by FIndexer on a thread of its own from Open
  // on (cancelled by Stop, joined by CloseSession); FIndexReady once it has come. FIndexUs:
  // its frames' times in microseconds from position 0, as the pictures are timed.
  TFrameIndexer FIndexer;
  bool FIndexReady = false;
  std::vector<int64_t> FIndexUs;

  // ---- Fixed for a session (set in Open before the threads start) -----------------------
  AVFormatContext* FFmt = nullptr;
  int FVideoIndex = -1, FAudioIndex = -1;
  int64_t FOriginUs = 0;  // position 0 in microseconds on the container's clock
  int64_t FDuration = 0;
  int64_t FBackWindowUs = 0;  // a step-back seek decodes every frame this close to its target
  // Open decoded the first picture's frame by itself and the decoder starts again from the
  // first packet: the video thread leaves out the frames of serial 0 up to this time (the
  // first picture, already shown). INT64_MIN: none left out.
  int64_t FFirstShownUs = INT64_MIN;
  std::atomic<bool> FAbort{false};
  TVideoDecoder FDec;   // its working state belongs to the video thread
  TAudioOutput FAudio;  // open when the sound plays through a device

  // ---- Shared, guarded by M ----------------------------------------------------------------
  std::mutex M;
  std::condition_variable CvReader, CvVideo, CvPresenter, CvUi;
  std::deque<ffplayer::TPacket> FVideoQ;
  std::deque<ffplayer::TPicture> FPictures;
  std::deque<ffplayer::TEvent> FEvents;
  int FSerial = 0;              // the serial now being produced
  bool FSeekPending = false;
  ffplayer::TSeekRequest FSeekReq;  // the newest request not yet started
  bool FSeekBusy = false;       // a seek is running (until its picture is queued)
  ffplayer::TSeekRequest FCurSeek;  // the running one
  uint64_t FNextRequestId = 0;
  uint64_t FSeekDoneId = 0;     // the newest request whose picture was shown (or that ended)
  bool FReaderEof = false;
  bool FPlayPaused = true;      // presenter: playing or not
  int FStepRequests = 0;
  bool FStepAhead = false;      // stepping: the video thread decodes further ahead
  bool FEnded = false;          // the presenter met the end of the stream of this serial
  int64_t FClockPts = 0;        // play clock: media time FClockPts at wall time FClockTime
  int64_t FClockTime = 0;
  int64_t FDropped = 0;
  int64_t FPresentedPts = 0;    // the newest picture the presenter posted
  bool FClockFresh = false;     // playback (re)started: the next picture sets the clock

  // The frame index once built (null before): the video thread ends a seek as soon as the
  // frame the index puts at its target is decoded.
  std::shared_ptr<const TFrameIndex> FSeekIndex;

  std::thread FReader, FVideo, FPresenter;

  // ---- UI thread (FFPlayer.cpp) ----
  void Post(ffplayer::TEvent e);
  void PostState(TPlayState s);
  // Queues a call of DeliverEvents on the UI thread (any thread).
  void WakeUi();
  // Hands every pending event to the screen and the handlers, one at a time (a handler may
  // call back into the player, even re-enter this function).
  void DeliverEvents();
  // Waits until every step and seek asked for has been shown, and delivers what is pending.
  void Settle();
  void JoinThreads();
  // Ends the threads and frees everything of the session.
  void CloseSession();
  void StartThreads();
  // Starts indexing the frames of the file being opened; IndexReady takes the result on the
  // UI thread.
  void StartIndex(const QString& fileName);
  void IndexReady(int generation, std::shared_ptr<const TFrameIndex> index);
  // The number of the frame shown at ptsUs (the one whose display interval holds it); -1
  // while the index is not ready.
  int64_t FrameNumberAt(int64_t ptsUs) const;

  // ---- Opening (PlayerReader.cpp; UI thread, before the threads start) ----
  bool OpenFile(const QString& fileName, QString* why);
  bool HasPackedBFrames();
  // Reads and decodes until the first picture. Sound packets met on the way are queued.
  bool DecodeFirst(ffplayer::TPicture& first);
  void ReadFirstPackets(std::deque<AVPacket*>& ahead, bool* eof);
  bool FirstPacketAlone(const std::deque<AVPacket*>& ahead) const;
  bool DecodeFirstFrom(std::deque<AVPacket*>& ahead, bool alone, bool eof, ffplayer::TPicture& first);
  void OpenAudio();

  // ---- Reader thread (PlayerReader.cpp) ----
  void ReaderLoop();
  void DoSeek(const ffplayer::TSeekRequest& s);

  // ---- Video thread (PlayerVideo.cpp) ----
  struct TSeekState;
  void VideoLoop();
  bool PushPicture(ffplayer::TPicture p);
  bool PictureQueueHasRoom(const ffplayer::TPicture& p) const;  // under M
  bool OutputFrame(AVFrame* f, int serial, bool seekTarget, uint64_t reqId,
                   std::shared_ptr<ffplayer::TFrameHistory> history = {});
  void FinishSeekNoPicture(int serial, TSeekState& st);
  void EndSeekWithoutPicture(int serial, uint64_t reqId);
  bool RequestReseek(int serial, TSeekState& st, bool noSkip = false);
  void EndSeekEarly(int serial, TSeekState& st);
  void YieldSeek(TSeekState& st);
  bool SeekFrame(AVFrame* f, int serial, TSeekState& st);
  void FindTargetFrame(TSeekState& st, const TFrameIndex& index) const;
  bool CollectsHistory(const TSeekState& st) const;
  std::shared_ptr<ffplayer::TFrameHistory> TakeHistory(TSeekState& st);

  // ---- Presenter thread and the play clock (PlayerPresenter.cpp) ----
  int64_t ClockNow() const;  // under M
  void Show(ffplayer::TPicture& p, ffplayer::TShowKind kind);  // under M
  void PresenterLoop();
  // UI thread: starts or stops the clock, the presenter and the sound.
  void SetPlaying(bool playing);
};
