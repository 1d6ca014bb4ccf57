#pragma once
// The HTML page that shows a finished animation with its facts.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

// The 49 lines of the preview page with every placeholder replaced. The name is given as
// the file system's bytes (or as text, encoded as Qt encodes file names).
QStringList GIFPreviewLines(const QByteArray& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount);
QStringList GIFPreviewLines(const QString& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount);
// "file://" and the absolute path's bytes, percent-encoded (relative paths are taken from
// the working folder).
QString LocalFileUrl(const QByteArray& path);
// The folder the preview page is written to: a folder of the temporary-files folder
// that only this user can write to, created when missing (with trailing "/").
QString GIFPreviewFolder();

class TVLGIF;
// The size text of a GIF image: the bytes SaveToDisk wrote (or would write), as GIFSizeText
// of a byte count gives it.
QString GIFSizeText(TVLGIF& GIF);
