/*
 * Turns a frame's source into text: a bare file name, a tool tip, or a time usable in a file name.
 */
#include "strip/frame_source.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "app/play_time.h"

QString TFrameSource::FileName() const { return QFileInfo(VideoFile).fileName(); }

QString FrameSourceToolTip(const TFrameSource& s) {
  if (!s.IsKnown()) return QString();
  // Limited to the 32 bits FormatPlayTime is given, about 49 days, so a longer time stops there
  // instead of wrapping round.
  const qint64 ms = std::clamp<qint64>(s.PTS / 1000, 0, UINT32_MAX);
  const QString time = FormatPlayTime(uint32_t(ms));
  if (s.FrameNumber < 0) return s.FileName() + QStringLiteral(", ") + time;
  return QCoreApplication::translate("FrameSource", "%1, %2, frame %3").arg(s.FileName(), time, QString::number(s.FrameNumber));
}

QString PlayTimeFileText(qint64 ptsUs) {
  const qint64 ms = std::max<qint64>(ptsUs, 0) / 1000;
  const qint64 h = ms / 3600000, m = ms / 60000 % 60, sec = ms / 1000 % 60, milli = ms % 1000;
  return QStringLiteral("%1.%2.%3.%4")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(sec, 2, 10, QLatin1Char('0'))
      .arg(milli, 3, 10, QLatin1Char('0'));
}
