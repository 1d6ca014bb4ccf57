#pragma once
// The desktop wallpaper: writing the picture file and handing it to the running desktop
// (desktop/wallpaper_commands.h tells the desktop).
#include <QImage>
#include <QString>

#include "desktop/wallpaper_commands.h"

// The sentence shown when no way could set the wallpaper; it names the file and what
// would help.
QString NoWallpaperMethodMessage(const QString& path);

// folder + "/" + 12 random characters + ".bmp"; a name already taken is drawn again.
QString NewWallpaperFileName(const QString& folder);
// Writes frame as a BMP in its own pixel format under a new name in folder (the documents
// folder when empty; created when missing) and returns the path. Throws KcError.
QString WriteWallpaperFile(const QImage& frame, const QString& folder = QString());
// WriteWallpaperFile, then SetDesktopWallpaper. Throws KcError when the file cannot be
// written (the desktop is not touched then) and when no way could set the wallpaper (the
// file stays). Returns the file's path.
QString SetWallpaperImage(const QImage& frame, int nStyle, const QString& folder = QString());
