#pragma once
// The numbered frame files: their names and the run that writes them.
#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum class TFrameFileFormat { Jpg = 0, Bmp = 1, Gif = 2, Png = 3 };

// "jpg", "bmp", "gif" or "png".
QString FrameFileExtension(TFrameFileFormat format);
// The digits of a file number: at least 3 for fewer than 1000 frames, 4 below 10000, 5 above.
int FrameNumberDigits(qsizetype frameCount);
// k zero-padded to FrameNumberDigits(frameCount); longer numbers are written in full.
QString FrameNumberText(qint64 k, qsizetype frameCount);
// The number typed as the first file's number; 0 when empty or not a whole number.
qint64 FrameStartNumber(const QString& text);
// folder + "/" + name + number + "." + extension, nothing else between them. The separator
// is added even when the folder already ends with one.
QString FrameFileName(const QString& folder, const QString& name, qint64 start, qsizetype i, qsizetype frameCount,
                      TFrameFileFormat format);

// Encodes one frame in the given format (JPEG at jpegQuality); throws KcError.
QByteArray EncodeFrame(const QImage& frame, TFrameFileFormat format, int jpegQuality);

struct TFrameExportJob {
  QList<QImage> Frames;  // in the order they are numbered
  QString Folder;
  QString Name;
  qint64 Start = 0;
  TFrameFileFormat Format = TFrameFileFormat::Jpg;
  int JpegQuality = 90;  // 1..100
  // Name each frame by its play time instead of its number: name + PlayTimeFileText +
  // "." + extension. PlayTimes holds each frame's own time in microseconds, -1 for a
  // frame without one (an inserted picture), which keeps its numbered name.
  bool NameByPlayTime = false;
  QList<qint64> PlayTimes;
  // Name each frame by its number in its video instead: name + number + "." + extension,
  // the numbers zero-padded like position numbers (to the digits the largest one needs,
  // at least 3). FrameNumbers holds each frame's number, -1 for a frame without one (an
  // inserted picture), which keeps its numbered name (start + position).
  bool NameByFrameNumber = false;
  QList<qint64> FrameNumbers;
};

// The file names of the job's frames, in order. By play time, the second and later frames
// of the same time text get "-2", "-3", ... before the extension. By frame number, no two
// frames get the same name: frames with a number come first to their names, and a name
// already taken (the same frame captured twice, or a picture whose position number is a
// frame's number) gets "-2", "-3", ... before the extension.
QStringList FrameFileNames(const TFrameExportJob& job);

// Writes the bytes of one file; throws KcError. WriteFileData by default.
using TFrameFileWriter = std::function<void(const QString& path, const QByteArray& data)>;
// Told the position i just before frame i is written.
using TFrameProgress = std::function<void(qsizetype i)>;

// Writes every frame of the job in order. Frames are encoded ahead on the other cores
// (at most `threads` at a time; 0 for one per core), but files are written one after
// another in list order, each after its progress call. The first failure ends the run
// there with a KcError: the files before it stay, no later file is touched.
// Returns the number of files written.
qsizetype ExportFrameFiles(const TFrameExportJob& job, const TFrameProgress& progress = {},
                           const TFrameFileWriter& writer = {}, int threads = 0);
