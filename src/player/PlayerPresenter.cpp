// The presenter thread and the play clock: pictures leave the queue when they are due while
// playing (following the sound when there is some), or when a step or a seek asks for one,
// and go up to the UI thread as events. See FFPlayerPrivate.h for who owns what.
#include "player/FFPlayerPrivate.h"

using namespace ffplayer;

int64_t TFFPlayerPrivate::ClockNow() const {
  if (FPlayPaused) return FClockPts;
  return FClockPts + (NowUs() - FClockTime);
}

void TFFPlayerPrivate::Show(TPicture& p, TShowKind kind) {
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
  WakeUi();
}

void TFFPlayerPrivate::PresenterLoop() {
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
        WakeUi();
      }
      CvPresenter.wait_for(lk, std::chrono::milliseconds(50));
      continue;
    }
    if (front.SeekTarget) {
      TPicture p = std::move(front);
      FPictures.pop_front();
      FClockPts = p.Pts;
      FClockTime = NowUs();
      FAudio.SetMinPts(p.Pts);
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
    int64_t audio;
    if (FAudio.IsOpen() && FAudio.ClockAt(now, &audio)) {
      const int64_t sys = ClockNow();
      if (std::llabs(audio - sys) > 40000) {
        FClockPts = audio;
        FClockTime = now;
      }
    }
    if (FClockFresh && !FAudio.IsOpen()) {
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

void TFFPlayerPrivate::SetPlaying(bool playing) {
  {
    std::lock_guard<std::mutex> lk(M);
    if (playing == !FPlayPaused) return;
    FClockPts = FPresentedPts;
    FClockTime = NowUs();
    FPlayPaused = !playing;
    if (playing) FStepAhead = false;
    FAudio.ResetClock();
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
    if (playing) FAudio.SetMinPts(FPresentedPts);
    FClockFresh = playing;
  }
  FAudio.SetPaused(!playing);
  CvPresenter.notify_all();
}
