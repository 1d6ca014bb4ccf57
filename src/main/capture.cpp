#include "main/capture.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include "app/kcp_common.h"

// ---- fonts -------------------------------------------------------------------------------

QString BaseFontFamily() {
  static const QString family = [] {
    const QStringList families = QFontDatabase::families();
    for (const QString& f : families)
      if (f.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0) return f;
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    const QString picked = QFontInfo(sans).family();
    return picked.isEmpty() ? QStringLiteral("sans-serif") : picked;
  }();
  return family;
}

QFont BaseFont() {
  QFont f(BaseFontFamily());
  f.setPointSize(8);
  return f;
}

QFont TimeStampFont() {
  QFont f(BaseFontFamily());
  f.setPixelSize(11);
  f.setBold(true);
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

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

// ---- number boxes ----------------------------------------------------------------------

bool IsNumberBoxChar(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 8; }

int32_t ReadBoxNumber(const QString& text, int32_t fallback) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  if (!number.match(text).hasMatch()) return fallback;
  bool ok = false;
  const int v = text.trimmed().toInt(&ok, 10);
  return ok ? v : fallback;
}

// ---- the open dialog's filter -------------------------------------------------------------

QStringList SupportedVideoExtensions() {
  return {QStringLiteral("3GP"), QStringLiteral("ASF"), QStringLiteral("AVI"), QStringLiteral("AVM"),
          QStringLiteral("AVS"), QStringLiteral("DAT"), QStringLiteral("FLV"), QStringLiteral("MKV"),
          QStringLiteral("MOV"), QStringLiteral("MP4"), QStringLiteral("MPEG"), QStringLiteral("MPG"),
          QStringLiteral("NSV"), QStringLiteral("OGM"), QStringLiteral("RM"), QStringLiteral("RMVB"),
          QStringLiteral("TP"), QStringLiteral("TS"), QStringLiteral("VOB"), QStringLiteral("WMV")};
}

QStringList SupportedVideoPatterns() {
  QStringList patterns;
  for (const QString& ext : SupportedVideoExtensions()) {
    QString p = QStringLiteral("*.");
    for (const QChar c : ext) {
      if (c.isLetter())
        p += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
      else
        p += c;
    }
    patterns << p;
  }
  return patterns;
}

QStringList VideoOpenFilters() {
  return {QStringLiteral("All Supported Video Files (%1)").arg(SupportedVideoPatterns().join(QLatin1Char(' '))),
          QStringLiteral("All Files (*)")};
}

bool IsSupportedVideoFile(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return SupportedVideoExtensions().contains(fileName.mid(dot + 1).toUpper());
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

void TFrameCapture::SingleCapture() {
  const TFrameSource source = CaptureSource();
  AppendCapturedFrame(CaptureFrame(), source);
}

void TFrameCapture::StartCaptureByFrame(int32_t N, int32_t M) {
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

void TFrameCapture::PlayerPausedOrStepped() {
  StopTimer();
  SetCaptureButtonNormal(true);
}
