/*
 * Finds the folders for documents, settings and temporary files through QStandardPaths and QDir,
 * and builds the per-user data folder on top of them. An empty string from GetSpecialFolder means
 * no such folder, and GetAppDataFolder then falls back to the program's own folder. Trailing
 * slashes are part of each function's contract, because callers append names directly.
 */
#include "app/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "desktop/message_box.h"

namespace {
// The size check keeps the root folder "/" from becoming empty.
QString noTrailingSlash(QString p) {
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}
}  // namespace

QString GetSpecialFolder(int csidl) {
  switch (csidl) {
    case CSIDL_DESKTOP:
      return noTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    case CSIDL_PERSONAL:
      return noTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    case CSIDL_APPDATA: {
      // The XDG data home. On a fresh account it may not exist yet; it is created here,
      // as the desktop's own application-data folder always exists.
      const QString p = noTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
      if (!p.isEmpty()) QDir().mkpath(p);
      return p;
    }
    default:
      return QString();
  }
}

QString GetProgramFile() {
  // The link /proc/self/exe leads to the running executable; canonicalFilePath follows it to the
  // real path and gives an empty string if that file no longer exists.
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return exe;
}

QString GetProgramFolder() {
  QString dir = QFileInfo(GetProgramFile()).absolutePath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString GetTempFolder() {
  QString t = QDir::tempPath();
  if (t.isEmpty()) return GetProgramFolder();
  if (!t.endsWith(QLatin1Char('/'))) t += QLatin1Char('/');
  return t;
}

QString GetAppDataFolder() {
  const QString p = GetSpecialFolder(CSIDL_APPDATA);
  return p.isEmpty() ? noTrailingSlash(GetProgramFolder()) : p;
}

QString GetDataFolder(const QString& maker, const QString& product) {
  QString path = GetAppDataFolder() + QLatin1Char('/') + maker;
  const auto ensure = [](const QString& p) {
    // mkdir creates a single level, so the maker's folder must be ensured before the product's. A
    // failure is only reported: the path is still returned, and later writes into it will fail.
    if (!QFileInfo(p).isDir() && !QDir().mkdir(p))
      ErrorBox(nullptr, QCoreApplication::translate("Settings", "Create directory error! Please contact the author!"), QStringLiteral("Error"));
  };
  ensure(path);
  path += QLatin1Char('/') + product;
  ensure(path);
  return path + QLatin1Char('/');
}

QString KcpDataFolder() { return GetDataFolder(QStringLiteral("Morvane"), QStringLiteral("kcp")); }

QString UsableExportFolder(const QString& folder) {
  if (folder.isEmpty() || QFileInfo(folder).isDir()) return folder;
  const QString desktop = GetSpecialFolder(CSIDL_DESKTOP);
  // Cleaning both paths lets "/home/u/Desktop/" match "/home/u/Desktop". Any folder other than the
  // desktop is left for the later write to report.
  if (desktop.isEmpty() || QDir::cleanPath(folder) != QDir::cleanPath(desktop)) return folder;
  if (QDir().mkpath(desktop) && QFileInfo(desktop).isDir()) return folder;
  // The first candidate that exists and can be written to wins, so pictures go before home.
  for (const auto where : {QStandardPaths::PicturesLocation, QStandardPaths::HomeLocation}) {
    const QString p = noTrailingSlash(QStandardPaths::writableLocation(where));
    if (!p.isEmpty() && QFileInfo(p).isDir() && QFileInfo(p).isWritable()) return p;
  }
  return folder;
}

QString ExistingFolderOrEmpty(const QString& path) {
  if (path.isEmpty() || !path.startsWith(QLatin1Char('/')) || !path.isValidUtf16()) return QString();
  for (const QChar c : path)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return QString();
  // The limit counts encoded bytes, not characters: in UTF-8 an "é" takes two.
  const QByteArray native = QFile::encodeName(path);
  if (native.size() > 4096 || native.contains('\0')) return QString();
  return QFileInfo(path).isDir() ? path : QString();
}
