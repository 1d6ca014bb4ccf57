/*
 * Turns typed text into a frame number or a time, and that into a position in microseconds checked
 * against the video. ParseGoToTarget tries a frame number first, then a time; GoToTime takes its
 * result and reports a refusal through the error text and -1.
 */
#include "main/go_to_frame.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

#include "app/play_time.h"

TGoToTarget ParseGoToTarget(const QString& text) {
  TGoToTarget t;
  const QString s = text.trimmed();
  // At most 15 digits, so toLongLong cannot overflow.
  static const QRegularExpression frame(QStringLiteral("^\\d{1,15}$"));
  if (frame.match(s).hasMatch()) {
    t.Kind = TGoToTarget::Frame;
    t.Value = s.toLongLong();
    return t;
  }
  // [[H:]M:]S[.fraction][s]
  static const QRegularExpression time(
      QStringLiteral("^(?:(?:(\\d{1,6}):)?(\\d{1,6}):)?(\\d{1,9})(?:\\.(\\d{0,6}))?\\s*s?$"),
      QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = time.match(s);
  // A bare whole number is a frame (above); a time needs a colon, a point or an "s".
  if (!m.hasMatch() || (m.capturedLength(2) == 0 && !s.contains(QLatin1Char('.')) && !s.endsWith(QLatin1Char('s'), Qt::CaseInsensitive)))
    return t;
  // Parts left out are empty captures and count as 0; the digit limits keep the sum within 64
  // bits.
  const int64_t h = m.captured(1).toLongLong(), min = m.captured(2).toLongLong(), sec = m.captured(3).toLongLong();
  // Padding makes the fraction microseconds: "01:02.345" gives "345000", so 62345000 in all.
  const QString fraction = m.captured(4).leftJustified(6, QLatin1Char('0'));
  t.Kind = TGoToTarget::Time;
  t.Value = ((h * 60 + min) * 60 + sec) * 1000000 + fraction.toLongLong();
  return t;
}

int64_t GoToTime(const TGoToTarget& target, const TGoToVideo& video, QString* error) {
  auto fail = [error](const QString& text) {
    if (error) *error = text;
    return int64_t(-1);
  };
  switch (target.Kind) {
    case TGoToTarget::None:
      return fail(QCoreApplication::translate("GoToFrame", "Type a frame number such as 1234 or a play time such as 01:02.345."));
    case TGoToTarget::Frame: {
      if (video.FrameCount < 0 || !video.FrameTime)
        return fail(QCoreApplication::translate("GoToFrame", "Frame numbers are not known yet; try again in a moment, or type a play time."));
      // Numbers start at 0: of 100 frames, 99 is the last accepted.
      if (target.Value >= video.FrameCount)
        return fail(QCoreApplication::translate("GoToFrame", "The video has frames 0 to %1.").arg(video.FrameCount - 1));
      const int64_t t = video.FrameTime(target.Value);
      if (t < 0) return fail(QCoreApplication::translate("GoToFrame", "Frame numbers are not known yet; try again in a moment, or type a play time."));
      return t;
    }
    case TGoToTarget::Time:
      // A time equal to the duration is still accepted.
      if (target.Value > video.DurationUs)
        return fail(QCoreApplication::translate("GoToFrame", "The video is only %1 long.")
                        .arg(FormatPlayTime(uint32_t(std::min<int64_t>(video.DurationUs / 1000, UINT32_MAX)))));
      return target.Value;
  }
  return -1;
}

QString GoToProposal(int64_t frameNumber, int64_t ptsUs) {
  if (frameNumber >= 0) return QString::number(frameNumber);
  // A negative time is shown as zero.
  return FormatPlayTime(uint32_t(std::clamp<int64_t>(ptsUs / 1000, 0, UINT32_MAX)));
}
