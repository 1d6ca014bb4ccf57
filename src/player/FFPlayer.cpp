// The public members of the player and the UI thread's side of it: opening and closing a
// session, delivering events, stepping backward from the step-back store. The threads and
// who owns what: FFPlayerPrivate.h.
#include "player/FFPlayer.h"

#include <QCoreApplication>

#include <algorithm>

#include "player/FFPlayerPrivate.h"

using namespace ffplayer;

// ---- UI thread: events -------------------------------------------------------------------------

void TFFPlayerPrivate::WakeUi() {
  QMetaObject::invokeMethod(Q, [this] { DeliverEvents(); }, Qt::QueuedConnection);
}

void TFFPlayerPrivate::Post(TEvent e) {
  {
    std::lock_guard<std::mutex> lk(M);
    FEvents.push_back(std::move(e));
  }
  CvUi.notify_all();
  WakeUi();
}

void TFFPlayerPrivate::PostState(TPlayState s) {
  TEvent e;
  e.IsState = true;
  e.State = s;
  e.Generation = FGeneration;
  Post(std::move(e));
}

void TFFPlayerPrivate::DeliverEvents() {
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
    FBack.Update(e, FShownImage, FShownDisplay, FShownPts);
    FShownImage = std::move(e.Image);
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

void TFFPlayerPrivate::Settle() {
  {
    std::unique_lock<std::mutex> lk(M);
    // No seek runs longer than kSeekLimitUs; a hang is no reason to freeze for long.
    const int64_t limit = NowUs() + kSeekLimitUs + kUs;
    while (!FAbort && (FSeekPending || FSeekBusy || FSeekDoneId < FNextRequestId || FStepRequests > 0) &&
           NowUs() < limit)
      CvUi.wait_for(lk, std::chrono::milliseconds(10));
  }
  DeliverEvents();
}

// ---- UI thread: the session ----------------------------------------------------------------

void TFFPlayerPrivate::StartThreads() {
  FAbort = false;
  FReader = std::thread([this] { ReaderLoop(); });
  FVideo = std::thread([this] { VideoLoop(); });
  FPresenter = std::thread([this] { PresenterLoop(); });
}

void TFFPlayerPrivate::JoinThreads() {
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

void TFFPlayerPrivate::StartIndex(const QString& fileName) {
  if (FDec.HasFilters()) return;  // a filter may add or drop frames: the file's numbers would not apply
  const int generation = FGeneration;
  FIndexer.Start(fileName, FVideoIndex, [this, generation](std::shared_ptr<const TFrameIndex> index) {
    if (!index) return;
    {
      std::lock_guard<std::mutex> lk(M);
      FSeekIndex = index;
    }
    QMetaObject::invokeMethod(Q, [this, generation, index] { IndexReady(generation, index); }, Qt::QueuedConnection);
  });
}

void TFFPlayerPrivate::IndexReady(int generation, std::shared_ptr<const TFrameIndex> index) {
  if (generation != FGeneration || !FOpen) return;
  // Frame 0 is the first picture shown, at position 0 (where the decoder's own times start
  // a slot later, as an AVI's decoder delay puts them, the pictures still count from 0).
  FIndexUs.clear();
  FIndexUs.reserve(index->Times.size());
  const AVRational tb{index->TimeBaseNum, index->TimeBaseDen};
  for (const int64_t t : index->Times) FIndexUs.push_back(Rescale(t - index->Times.front(), tb, AVRational{1, int(kUs)}));
  FIndexReady = true;
  emit Q->OnIndexReady(Q, qint64(FIndexUs.size()));
}

int64_t TFFPlayerPrivate::FrameNumberAt(int64_t ptsUs) const {
  const auto it = std::upper_bound(FIndexUs.begin(), FIndexUs.end(), ptsUs);
  return int64_t(it - FIndexUs.begin()) - 1;
}

void TFFPlayerPrivate::CloseSession() {
  FIndexer.Stop();
  FIndexReady = false;
  FIndexUs.clear();
  JoinThreads();
  FSeekIndex.reset();
  FAudio.Close();  // waits for a running pull of the sound device
  if (!AVLibLoaded()) return;
  FreePacketQueue(FVideoQ);
  FPictures.clear();
  FBack.Close();
  FDec.Close();
  if (FFmt) AV.avformat_close_input(&FFmt);
  FVideoIndex = FAudioIndex = -1;
  FAbort = false;
}

// ============================================================================================

TFFPlayer::TFFPlayer(QObject* parent) : TCustomPlayer(parent), d(std::make_unique<TFFPlayerPrivate>(this)) {
  qRegisterMetaType<TPlayState>("TPlayState");
}

TFFPlayer::~TFFPlayer() { d->CloseSession(); }

bool TFFPlayer::AVLibLoaded() { return ::AVLibLoaded(); }

bool TFFPlayer::LoadAVLib(const QString& APath, QString* AError) {
  if (!::LoadAVLib(APath, AError)) return false;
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
    d->FStepAhead = false;
    d->FDropped = 0;
  }
  d->FScreen = AScreenHandle;
  d->FShownImage = QImage();
  d->FShownPts = 0;
  d->FLastReported = INT64_MIN;
  d->FStepping = false;
  d->FFileName.clear();
  d->FOpenFailure.clear();
  if (!::AVLibLoaded()) {
    d->FOpenFailure = QCoreApplication::translate("TFFPlayer", "the media libraries are not loaded");
    return false;
  }
  AV.av_log_set_level(AV_LOG_QUIET);

  QString why;
  d->FDec.OriginTs = AV_NOPTS_VALUE;
  TPicture first;
  bool ok = d->OpenFile(AFileName, &why);
  if (ok) d->OpenAudio();
  // The frame index is read on a thread of its own while the first picture is decoded
  // (on one core: a single packet, or the probe's single thread before it), so that it is
  // ready before a seek that follows the open at once, and takes no time from that seek's
  // decoding. A failed open stops it again.
  if (ok) d->StartIndex(AFileName);
  if (ok) {
    ok = d->DecodeFirst(first);
    if (!ok) why = QCoreApplication::translate("TFFPlayer", "no picture could be decoded");
  }
  if (!ok) {
    d->FOpenFailure = why.isEmpty() ? QCoreApplication::translate("TFFPlayer", "the file cannot be played") : why;
    d->CloseSession();
    return false;
  }
  AVStream* vs = d->FFmt->streams[d->FVideoIndex];
  d->FOriginUs = Rescale(d->FDec.OriginTs, vs->time_base, AVRational{1, int(kUs)});
  d->FAudio.SetOrigin(d->FOriginUs);
  int64_t dur = 0;
  if (d->FFmt->duration > 0) {
    const int64_t start = d->FFmt->start_time == AV_NOPTS_VALUE ? 0 : d->FFmt->start_time;
    dur = d->FFmt->duration - (d->FOriginUs - start);
  } else if (vs->duration > 0) {
    dur = Rescale(vs->duration, vs->time_base, AVRational{1, int(kUs)});
  }
  d->FDuration = std::max<int64_t>(dur, 0);
  {
    // About as many frames as the step-back store holds, at most 32: each one costs a
    // decode the exact seek would skip (fewer where the frame rate varies: the store then
    // starts later, never with a gap).
    const int64_t frameBytes = std::max<int64_t>(1, int64_t(vs->codecpar->width) * vs->codecpar->height * 3 / 2);
    const int64_t frames = std::min<int64_t>(kBackCacheBytes / frameBytes + 2, 32);
    const int64_t frameUs = d->FDec.FrameRate > 0 ? int64_t(kUs / d->FDec.FrameRate) : 40000;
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
    d->FStepAhead = true;
  }
  d->CvPresenter.notify_all();
  d->CvVideo.notify_all();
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
  if (d->FBack.Empty() || d->FBack.Serial() != serial || queued > kBackCacheBytes) {
    // Nothing kept: one exact seek to the last frame before this one, which brings the
    // frames before that along for the next steps.
    d->FBack.Clear();
    Seek(d->FShownPts, sfBackward | kStepBack);
    return;
  }
  QImage image;
  QSize display;
  int64_t pts = 0;
  if (!d->FBack.TakeLast(d->FDec, &image, &display, &pts)) {
    d->FBack.Clear();
    Seek(d->FShownPts, sfBackward | kStepBack);
    return;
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
    d->FPresentedPts = d->FClockPts = pts;
    d->FClockTime = NowUs();
    d->FEnded = false;
  }
  TEvent e;
  e.Generation = d->FGeneration;
  e.Image = std::move(image);
  e.Display = display;
  e.Pts = pts;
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
  d->FShownPts = 0;
  d->FBack.Clear();
  d->FIndexer.Cancel();
  d->FIndexReady = false;
  d->FIndexUs.clear();
  d->FAbort = true;
  d->CvReader.notify_all();
  d->CvVideo.notify_all();
  d->CvPresenter.notify_all();
  d->FAudio.SetPaused(true);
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
  // Steps still on their way land first: the seek's picture is the one left on screen (a
  // step answered after it would show the frame after the seek's).
  bool stepping;
  {
    std::lock_guard<std::mutex> lk(d->M);
    stepping = d->FStepRequests > 0;
  }
  if (stepping) {
    d->Settle();
    if (!d->FOpen) return;  // a handler closed the video
  }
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

QImage TFFPlayer::CurrentFrame() const { return d->FOpen ? d->FShownImage : QImage(); }

QImage TFFPlayer::CurrentFrameCopy() const { return d->FOpen ? d->FDec.CopyPicture(d->FShownImage) : QImage(); }

int64_t TFFPlayer::CurrentPTS() const { return d->FOpen ? d->FShownPts : 0; }
int64_t TFFPlayer::CurrentFrameNumber() const { return d->FOpen ? d->FrameNumberAt(d->FShownPts) : -1; }
int64_t TFFPlayer::FrameCount() const { return d->FOpen && d->FIndexReady ? int64_t(d->FIndexUs.size()) : -1; }
int64_t TFFPlayer::FrameTime(int64_t ANumber) const {
  return d->FOpen && ANumber >= 0 && ANumber < int64_t(d->FIndexUs.size()) ? d->FIndexUs[size_t(ANumber)] : -1;
}
QString TFFPlayer::VideoFilters() const { return d->FVideoFilters; }
void TFFPlayer::SetVideoFilters(const QString& AFilters) { d->FVideoFilters = AFilters; }
bool TFFPlayer::IsOpen() const { return d->FOpen; }
bool TFFPlayer::Paused() const { return d->FPaused; }
TPlayState TFFPlayer::State() const { return d->FState; }
int64_t TFFPlayer::Duration() const { return d->FOpen ? d->FDuration : 0; }
int TFFPlayer::FrameWidth() const { return d->FOpen ? d->FFrameWidth : 0; }
int TFFPlayer::FrameHeight() const { return d->FOpen ? d->FFrameHeight : 0; }
double TFFPlayer::FrameRate() const { return d->FOpen ? d->FDec.FrameRate : 0; }
bool TFFPlayer::HasAudio() const { return d->FOpen && d->FAudio.IsOpen(); }
QString TFFPlayer::FileName() const { return d->FFileName; }
QString TFFPlayer::OpenFailure() const { return d->FOpenFailure; }
int64_t TFFPlayer::DroppedFrames() const {
  std::lock_guard<std::mutex> lk(d->M);
  return d->FDropped;
}
