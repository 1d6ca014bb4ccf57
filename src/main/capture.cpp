#include "main/capture.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>

#include "app/kcp_common.h"
#include "desktop/message_box.h"
#include "main/fonts.h"

void StampPlayTime(QImage& B, int64_t ptsUs) {
  if (B.isNull() || B.width() == 0 || B.height() == 0) return;
  const int64_t ms = ptsUs > 0 ? ptsUs / 1000 : 0;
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
  p.drawText(QRect(B.width() - TW - 2, B.height() - TH - 2, TW, TH), Qt::AlignLeft | Qt::AlignTop, T);
}

// ---- capture ---------------------------------------------------------------------------

TFrameCapture::TFrameCapture() {
  TimerCaptureByTime.setTimerType(Qt::PreciseTimer);
  QObject::connect(&TimerCaptureByTime, &QTimer::timeout, [this] { TimerCaptureByTimeTimer(); });
}

TFrameCapture::~TFrameCapture() { TimerCaptureByTime.stop(); }

bool TFrameCapture::AddTimeWatermark() const { return Settings && Settings->AddTimeWatermark; }

QImage TFrameCapture::CaptureFrame() {
  TCapturePlayer* player = CapturePlayer();
  QImage B = player->CurrentFrame();
  if (AddTimeWatermark()) StampPlayTime(B, player->CurrentPTS());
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
  FrameCount = N;
  FrameInterval = M;
  FrameIntervalCounter = 0;
  CapturePlayer()->StepToNextFrame();
}

void TFrameCapture::CaptureByFrameStep() {
  if (!CapturingByFrame) return;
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
  FTimerOn = true;
  // An interval of 0 never ticks (a zero-interval timer would fire without pause).
  if (intervalMs > 0)
    TimerCaptureByTime.start(intervalMs);
  else
    TimerCaptureByTime.stop();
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
  CapturingByFrame = false;
  StopTimer();
  SetCaptureButtonNormal(true);
}

void TFrameCapture::PlayerEnded() {
  const bool byFrame = CapturingByFrame;
  const bool underWay = byFrame || FTimerOn;
  StopCapture();
  if (!underWay) return;
  if (FFramesTaken == 0)
    CaptureInfo(QCoreApplication::translate("TFrameCapture", "No frame was captured because the end of the video was reached."));
  else if (byFrame && FFramesTaken < FFramesAsked)
    CaptureInfo(QCoreApplication::translate("TFrameCapture", "Only %1 of the %2 frames were captured because the end of the video was reached.")
                    .arg(FFramesTaken)
                    .arg(FFramesAsked));
}

void TFrameCapture::PlayerPausedOrStepped() {
  StopTimer();
  SetCaptureButtonNormal(true);
}
