/*
 * Saves a picture as a BMP file under a fresh random name and asks the desktop to show it as the
 * wallpaper. Control runs one way: settle the folder, find a free name in it, encode and write,
 * then hand the finished path to SetDesktopWallpaper. A KcError from an earlier step leaves the
 * desktop unasked.
 */
#include "export/setwallpaper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "app/errors.h"
#include "app/folders.h"
#include "app/random_name.h"
#include "image/frame_codecs.h"

QString NoWallpaperMethodMessage(const QString& path) {
  return QCoreApplication::translate("Wallpaper",
                                     "The picture was saved as %1, but nothing on this desktop could make it the "
                                     "wallpaper; installing feh would help.")
      .arg(QDir::toNativeSeparators(path));
}

QString NewWallpaperFileName(const QString& folder) {
  QString path;
  do {
    path = folder + QLatin1Char('/') + RandomName(12) + QStringLiteral(".bmp");
  } while (QFileInfo::exists(path));
  return path;
}

QString WriteWallpaperFile(const QImage& frame, const QString& folder0) {
  const QString folder = folder0.isEmpty() ? GetSpecialFolder(CSIDL_PERSONAL) : folder0;
  if (folder.isEmpty()) throw KcError(QCoreApplication::translate("Wallpaper", "The documents folder is not known."));
  // A fresh account may not have its documents folder yet.
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
    throw KcError(QCoreApplication::translate("Wallpaper", "Cannot create the folder %1.").arg(folder));
  const QString path = NewWallpaperFileName(folder);
  // EncodeBmp finishes before WriteFileData is entered, so a frame without a picture throws while
  // the new name is still unused.
  WriteFileData(path, EncodeBmp(frame));
  return path;
}

QString SetWallpaperImage(const QImage& frame, int nStyle, const QString& folder) {
  const QString path = WriteWallpaperFile(frame, folder);
  if (!SetDesktopWallpaper(path, nStyle)) throw KcError(NoWallpaperMethodMessage(path));
  return path;
}
