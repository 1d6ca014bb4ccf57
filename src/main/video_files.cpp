/*
 * Turns one list of extensions into the open dialog's name filters and into the test of a single
 * file name, so both go by the same set. It also words the reason an open failed, asking the file
 * system first and the player last.
 */
#include "main/video_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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
      // Digits have no case and stand as they are: 3GP becomes *.3[gG][pP].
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
  return {QCoreApplication::translate("VideoFiles", "All Supported Video Files (%1)").arg(SupportedVideoPatterns().join(QLatin1Char(' '))),
          QCoreApplication::translate("VideoFiles", "All Files (*)")};
}

// Only the text after the last dot counts, in any case: clip.old.mkv is tested as MKV. A name
// without a dot, or ending in one, is not supported.
bool IsSupportedVideoFile(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  return SupportedVideoExtensions().contains(fileName.mid(dot + 1).toUpper());
}

QString VideoOpenFailureLine(const QString& fileName, const QString& playerReason) {
  const QString path = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
  // The system's own word on a file that cannot be read: what open(2) says.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
  ::close(fd);
  const QFileInfo info(fileName);
  // Opening a directory with O_RDONLY succeeds, so it needs its own test, worded with the system's
  // text for EISDIR.
  if (info.isDir()) return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EISDIR)) + QLatin1Char('.');
  if (info.size() == 0) return QCoreApplication::translate("VideoFiles", "%1: the file is empty.").arg(path);
  if (playerReason.isEmpty()) return QCoreApplication::translate("VideoFiles", "%1: not a video that can be played.").arg(path);
  // Both values go in with one call, so a %2 within the path is left alone.
  return QCoreApplication::translate("VideoFiles", "%1: not a video that can be played (%2).").arg(path, playerReason);
}
