#include "strip/frame_source.h"

#include <QFileInfo>
#include <algorithm>

#include "app/kcp_common.h"

QString TFrameSource::FileName() const { return QFileInfo(VideoFile).fileName(); }

QString FrameSourceToolTip(const TFrameSource& s) {
  if (!s.IsKnown()) return QString();
  const qint64 ms = std::clamp<qint64>(s.PTS / 1000, 0, UINT32_MAX);
  QString t = s.FileName() + QStringLiteral(", ") + FormatPlayTime(uint32_t(ms));
  if (s.FrameNumber >= 0) t += QStringLiteral(", frame %1").arg(s.FrameNumber);
  return t;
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
