/*
 * Formats a byte count as text, 1048575 as 1023 KB, 1048576 in megabytes.
 */
#include "app/size_text.h"

#include <QLocale>

QString GIFSizeText(qint64 n) {
  const qint64 k = n / 1024;
  if (k < 1024) return QString::number(k) + QStringLiteral(" KB");
  return QLocale().toString(double(n) / 1048576.0, 'f', 2) + QStringLiteral(" MB");
}
