#include "main/video_files.h"

#include <QRegularExpression>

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
