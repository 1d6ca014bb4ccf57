/*
 * Takes pictures from a video player singly, every few frames, on a timer or at the start of each
 * shot, and passes them with their source to AppendCapturedFrame. The by-frame and by-shots
 * captures have no loop: the player is stepped or sought, and its next position report, arriving
 * in CaptureByFrameStep, captures and moves it on. The shot search runs on its own thread and
 * queues its results to the UI thread under a search number that StopShotSearch makes stale.
 * StopCapture ends every kind but keeps the counts of frames, which the closing messages use.
 */
#include "main/capture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include "app/kcp_common.h"
#include "app/play_time.h"
#include "app/preferences.h"
#include "shots/ShotDetector.h"
#include "desktop/message_box.h"
#include "main/fonts.h"

void StampPlayTime(QImage& B, int64_t ptsUs) {
  if (B.isNull() || B.width() == 0 || B.height() == 0) return;
  const int64_t ms = ptsUs > 0 ? ptsUs / 1000 : 0;
  // The cap keeps the cast from wrapping: past 4294967295 ms, about 49.7 days, the stamp stays at
  // that maximum instead of starting again near zero.
  const QString T = FormatPlayTime(static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX)));
  const QFont font = TimeStampFont();
  const QFontMetrics fm(font);
  const int TW = fm.horizontalAdvance(T);
  const int TH = fm.height();
  QPainter p(&B);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setFont(font);
  p.setPen(QColor(255, 0, 0));
  p.setBrush(Qt::NoBrush);
  // For a picture 640 wide and a text 80 wide, the rectangle starts at 558 and covers columns up
  // to 637, leaving two free.
  p.drawText(QRect(B.width() - TW - 2, B.height() - TH - 2, TW, TH), Qt::AlignLeft | Qt::AlignTop, T);
}

// ---- capture ---------------------------------------------------------------------------

TFrameCapture::TFrameCapture() {
  TimerCaptureByTime.setTimerType(Qt::PreciseTimer);
  QObject::connect(&TimerCaptureByTime, &QTimer::timeout, [this] { TimerCaptureByTimeTimer(); });
}

// The flag must be raised before the join, which waits for ScanShots to return; destroying a
// thread object that is still joinable would terminate the program.
TFrameCapture::~TFrameCapture() {
  TimerCaptureByTime.stop();
  FShotCancel = true;
  if (FShotThread.joinable()) FShotThread.join();
}

double TFrameCapture::ShotThreshold() const { return ShotThresholdPreference(kDefaultShotThreshold); }

bool TFrameCapture::AddTimeWatermark() const { return Settings && Settings->AddTimeWatermark; }

QImage TFrameCapture::CaptureFrame() {
  TCapturePlayer* player = CapturePlayer();
  if (!AddTimeWatermark()) return player->CurrentFrame();
  // The stamp is drawn on a copy of the player's own making (memory it has ready).
  QImage B = player->CurrentFrameCopy();
  StampPlayTime(B, player->CurrentPTS());
  return B;
}

TFrameSource TFrameCapture::CaptureSource() {
  TCapturePlayer* player = CapturePlayer();
  TFrameSource s;
  s.VideoFile = player->FileName();
  if (s.VideoFile.isEmpty()) return s;
  s.PTS = player->CurrentPTS();
  s.FrameNumber = player->CurrentFrameNumber();
  s.Duration = player->Duration();
  return s;
}

void TFrameCapture::AppendCapturedFrame(const QImage& B, const TFrameSource&) { AppendToStrip(B); }

void TFrameCapture::CaptureInfo(const QString& text) { InfoBox(nullptr, text, QCoreApplication::translate("TFrameCapture", "Information")); }

bool TFrameCapture::CanCapture() {
  if (CapturePlayer()->HasVideo()) return true;
  CaptureInfo(QCoreApplication::translate("TFrameCapture", "No frame was captured because no video is open."));
  return false;
}

void TFrameCapture::SingleCapture() {
  if (!CanCapture()) return;
  const TFrameSource source = CaptureSource();
  AppendCapturedFrame(CaptureFrame(), source);
}

void TFrameCapture::StartCaptureByFrame(int32_t N, int32_t M) {
  if (!CanCapture()) return;
  FFramesAsked = std::max<int32_t>(N, 1);  // 0 or less still takes one frame
  FFramesTaken = 0;
  SetCaptureButtonNormal(false);
  CapturePlayer()->Pause();
  CapturingByFrame = true;
  // N is stored unclamped, yet 0 still takes one frame: CaptureByFrameStep captures first, then
  // counts down to -1 and ends.
  FrameCount = N;
  FrameInterval = M;
  FrameIntervalCounter = 0;
  CapturePlayer()->StepToNextFrame();
}

void TFrameCapture::CaptureByFrameStep() {
  if (FShotsOn) CaptureShotStep();
  if (!CapturingByFrame) return;
  // With an interval of 3, three reports only raise the counter and the fourth captures, so
  // pictures come at reports 4, 8 and 12; with 0 every report captures.
  if (FrameIntervalCounter < FrameInterval) {
    ++FrameIntervalCounter;
  } else {
    const TFrameSource source = CaptureSource();
    AppendCapturedFrame(CaptureFrame(), source);
    ++FFramesTaken;
    FrameIntervalCounter = 0;
    --FrameCount;
    if (FrameCount <= 0) {
      CapturingByFrame = false;
      SetCaptureButtonNormal(true);
    }
  }
  CapturePlayer()->StepToNextFrame();
}

void TFrameCapture::StartCaptureByTime(int32_t intervalMs) {
  if (!CanCapture()) return;
  FFramesAsked = 0;
  FFramesTaken = 0;
  SetCaptureButtonNormal(false);
  FTimerInterval = intervalMs;
  // Kept apart from the QTimer's own state, so a capture with interval 0 still counts as under way
  // in TimedCaptureOn and PlayerEnded.
  FTimerOn = true;
  // An interval of 0 never ticks (a zero-interval timer would fire without pause).
  if (intervalMs > 0)
    TimerCaptureByTime.start(intervalMs);
  else
    TimerCaptureByTime.stop();
  // The player has to be paused at this point, since the toggle would halt a running one.
  CapturePlayer()->TogglePause();
}

void TFrameCapture::TimerCaptureByTimeTimer() {
  if (!FTimerOn) return;
  const TFrameSource source = CaptureSource();
  AppendCapturedFrame(CaptureFrame(), source);
  ++FFramesTaken;
}

void TFrameCapture::StopTimer() {
  FTimerOn = false;
  TimerCaptureByTime.stop();
}

void TFrameCapture::StopCapture() {
  StopShotSearch();
  CapturingByFrame = false;
  StopTimer();
  SetCaptureButtonNormal(true);
}

void TFrameCapture::PlayerEnded() {
  // Both flags are read before StopCapture clears them.
  const bool byFrame = CapturingByFrame;
  const bool underWay = byFrame || FTimerOn;
  StopCapture();
  if (!underWay) return;
  // A by-frame capture of 10 that got 4 reports both numbers; a timed one with at least one
  // picture ends silently, having no number to reach.
  if (FFramesTaken == 0)
    CaptureInfo(QCoreApplication::translate("TFrameCapture", "No frame was captured because the end of the video was reached."));
  else if (byFrame && FFramesTaken < FFramesAsked)
    CaptureInfo(QCoreApplication::translate("TFrameCapture", "Only %1 of the %2 frames were captured because the end of the video was reached.")
                    .arg(FFramesTaken)
                    .arg(FFramesAsked));
}

// Leaves CapturingByFrame and the shot search alone, because those captures pause or move the
// player themselves and would otherwise end by their own doing.
void TFrameCapture::PlayerPausedOrStepped() {
  StopTimer();
  SetCaptureButtonNormal(true);
}

// ---- capture by shots ------------------------------------------------------------------

void TFrameCapture::StartCaptureByShots(int32_t N) {
  if (!CanCapture()) return;
  // Has to precede the new search: assigning to a joinable thread terminates the program, and
  // resetting FShotCancel under a running scan would let it carry on.
  StopShotSearch();
  CapturingByFrame = false;
  TCapturePlayer* player = CapturePlayer();
  const QString file = player->FileName();
  if (file.isEmpty()) {
    CaptureInfo(QObject::tr("No frame was captured because the video's file is not known."));
    return;
  }
  FFramesAsked = std::max<int32_t>(N, 1);  // 0 or less still takes one frame
  FFramesTaken = 0;
  SetCaptureButtonNormal(false);
  player->Pause();
  FShotsOn = true;
  FShotSearchDone = false;
  FShotStarts.clear();
  FShotTarget = -1;
  FShotCancel = false;
  const unsigned search = ++FShotSearch;
  TShotScan scan;
  scan.File = file;
  scan.Threshold = ShotThreshold();
  scan.StartUs = std::max<int64_t>(player->CurrentPTS(), 1);  // the frame shown is not a start
  scan.MaxShots = FFramesAsked;
  scan.Cancel = &FShotCancel;
  // Reports go to the UI thread through the timer's queue; a report of an older search
  // (or one that comes after this object is gone) is dropped.
  QObject* ui = &TimerCaptureByTime;
  scan.OnShot = [this, ui, search](const TShot& shot) {
    const int64_t pts = shot.PtsUs;
    // The time is copied because shot is only a reference. Queueing keeps FShotStarts and
    // FShotTarget on the UI thread, so they need no lock.
    QMetaObject::invokeMethod(ui, [this, search, pts] { ShotFound(search, pts); }, Qt::QueuedConnection);
  };
  scan.OnProgress = [this, ui, search](double fraction) {
    QMetaObject::invokeMethod(ui, [this, search, fraction] {
      if (search == FShotSearch && FShotsOn) ShotSearchProgress(fraction);
    }, Qt::QueuedConnection);
  };
  FShotThread = std::thread([this, ui, search, scan] {
    QString why;
    const bool ok = ScanShots(scan, nullptr, &why);
    // Queued after the starts already reported, and Qt delivers in order, so FShotSearchDone is
    // not set while one of those is still on its way.
    QMetaObject::invokeMethod(ui, [this, search, ok, why] { ShotSearchEnded(search, ok, why); }, Qt::QueuedConnection);
  });
  ShotSearchProgress(0);
}

void TFrameCapture::StopShotSearch() {
  const bool wasOn = FShotsOn;
  FShotsOn = false;
  FShotCancel = true;
  if (FShotThread.joinable()) FShotThread.join();
  ++FShotSearch;  // what the ended search still has queued is dropped
  FShotStarts.clear();
  FShotTarget = -1;
  // Skipped when no shot capture was on, since StopCapture comes through here for the other kinds
  // too.
  if (wasOn) ShotSearchProgress(-1);
}

void TFrameCapture::ShotFound(unsigned search, int64_t ptsUs) {
  if (search != FShotSearch || !FShotsOn) return;
  FShotStarts.push_back(ptsUs);
  // A negative target means the player is waiting for work. With starts at 2 s and 5 s, the first
  // is sought at once and the second stays queued until CaptureShotStep has taken the first.
  if (FShotTarget < 0) SeekNextShot();
}

void TFrameCapture::ShotSearchEnded(unsigned search, bool ok, const QString& why) {
  if (search != FShotSearch || !FShotsOn) return;
  FShotSearchDone = true;
  if (FShotThread.joinable()) FShotThread.join();
  if (!ok) {
    // Everything is off before the message, so events handled while a box is open find no capture
    // running.
    StopCapture();
    CaptureInfo(QObject::tr("The shots of the video could not be searched: %1.").arg(why));
    return;
  }
  if (FShotTarget < 0) SeekNextShot();
}

void TFrameCapture::SeekNextShot() {
  if (!FShotStarts.empty()) {
    // Set before the seek, so that a report arriving during the call already has a target to
    // match.
    FShotTarget = FShotStarts.front();
    FShotStarts.pop_front();
    CapturePlayer()->SeekExact(FShotTarget);
    return;
  }
  if (!FShotSearchDone) return;  // the next start is still being looked for
  // The end of the video came before N shots.
  const int32_t taken = FFramesTaken, asked = FFramesAsked;
  StopCapture();
  if (taken == 0)
    CaptureInfo(QObject::tr("No frame was captured because no shot starts after the frame shown."));
  else if (taken < asked)
    CaptureInfo(QObject::tr("Only %1 of the %2 frames were captured because the video has no more shots.")
                    .arg(taken)
                    .arg(asked));
}

void TFrameCapture::CaptureShotStep() {
  // For a target of 2000000, a report at 2000400 is captured and one at 1960000 ignored, the
  // target staying set for a later report.
  if (FShotTarget < 0) return;
  // The report of the seek: the start itself (a report of the frame shown before the
  // seek, or of a pause, is not it).
  if (std::llabs(CapturePlayer()->CurrentPTS() - FShotTarget) > 500) return;
  const TFrameSource source = CaptureSource();
  AppendCapturedFrame(CaptureFrame(), source);
  ++FFramesTaken;
  // Cleared so that a repeated report takes no second picture, and so that ShotFound resumes the
  // seeking if no start is queued yet.
  FShotTarget = -1;
  if (FFramesTaken >= FFramesAsked) {
    StopCapture();
    return;
  }
  SeekNextShot();
}
