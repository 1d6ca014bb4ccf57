/*
 * Splits a millisecond count into clock fields and joins them zero-padded.
 */
#include "app/play_time.h"

QString FormatPlayTime(uint32_t t, bool alwaysShowHours) {
  // 3723004 gives h 1, m 2, s 3 and z 4, shown as "01:02:03.004".
  const uint32_t h = t / 3600000u, m = (t / 60000u) % 60u, s = (t / 1000u) % 60u, z = t % 1000u;
  QString hours;
  if (h > 0)
    hours = QStringLiteral("%1:").arg(h, 2, 10, QLatin1Char('0'));
  else if (alwaysShowHours)
    hours = QStringLiteral("00:");
  return hours + QStringLiteral("%1:%2.%3").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0')).arg(z, 3, 10, QLatin1Char('0'));
}
