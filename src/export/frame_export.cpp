/*
 * Works out the file names of an export job and writes its frames. ExportFrameFiles builds the
 * whole name list first, then has worker threads encode a few frames ahead, while the calling
 * thread alone reports progress, takes the results in list order and writes them. Worker errors
 * travel back as text in TEncoded and are thrown again as KcError on the calling thread, so a
 * failure surfaces at its own frame's turn.
 */
#include "export/frame_export.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QFuture>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>

#include "app/errors.h"
#include "image/frame_codecs.h"
#include "strip/frame_source.h"

QString FrameFileExtension(TFrameFileFormat format) {
  switch (format) {
    case TFrameFileFormat::Jpg: return QStringLiteral("jpg");
    case TFrameFileFormat::Bmp: return QStringLiteral("bmp");
    case TFrameFileFormat::Gif: return QStringLiteral("gif");
    case TFrameFileFormat::Png: return QStringLiteral("png");
  }
  return QString();
}

int FrameNumberDigits(qsizetype n) { return n < 1000 ? 3 : (n < 10000 ? 4 : 5); }

QString FrameNumberText(qint64 k, qsizetype n) {
  const int d = FrameNumberDigits(n);
  // The sign counts as one of the digits: with fewer than 1000 frames -5 becomes -05, three
  // characters like 005.
  if (k < 0) return QLatin1Char('-') + QString::number(-k).rightJustified(d - 1, QLatin1Char('0'));
  return QString::number(k).rightJustified(d, QLatin1Char('0'));
}

qint64 FrameStartNumber(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);  // a 32-bit number, as the box holds one
  return ok ? v : 0;
}

QString FrameFileName(const QString& folder, const QString& name, qint64 start, qsizetype i, qsizetype n,
                      TFrameFileFormat format) {
  return folder + QLatin1Char('/') + name + FrameNumberText(start + i, n) + QLatin1Char('.') + FrameFileExtension(format);
}

namespace {
QStringList FrameFileNamesByNumber(const TFrameExportJob& job) {
  const qsizetype n = job.Frames.size();
  const QString ext = QLatin1Char('.') + FrameFileExtension(job.Format);
  qint64 largest = 0;
  for (qsizetype i = 0; i < n; ++i) largest = std::max(largest, job.FrameNumbers.value(i, -1));
  // The largest number sets the width: with 12345 in the list, frame 7 becomes 00007. Position
  // numbers keep the width FrameNumberText gives for the frame count.
  const int digits = std::max(3, int(QString::number(largest).size()));
  // Each frame's own name: its number, or its position number when it has none.
  QStringList base;
  for (qsizetype i = 0; i < n; ++i) {
    const qint64 k = job.FrameNumbers.value(i, -1);
    base << job.Folder + QLatin1Char('/') + job.Name +
                (k >= 0 ? QString::number(k).rightJustified(digits, QLatin1Char('0')) : FrameNumberText(job.Start + i, n));
  }
  const QSet<QString> wanted(base.begin(), base.end());
  QSet<QString> taken;
  QStringList names(n);
  auto assign = [&](qsizetype i) {
    QString name = base[i];
    // The frame's own name is tried first without the wanted test, as it is in that set itself.
    // From the second try on, a suffixed name must also not be another frame's own name. Frame 7
    // captured twice gives movie-007 and then movie-007-2.
    for (int k = 2; taken.contains(name) || (k > 2 && wanted.contains(name)); ++k)
      name = base[i] + QStringLiteral("-%1").arg(k);
    taken.insert(name);
    names[i] = name + ext;
  };
  // Numbered frames go through first, so a picture at position 7 gives way to frame 7 even when it
  // stands earlier in the list; names[i] keeps the list order either way.
  for (qsizetype i = 0; i < n; ++i)
    if (job.FrameNumbers.value(i, -1) >= 0) assign(i);
  for (qsizetype i = 0; i < n; ++i)
    if (job.FrameNumbers.value(i, -1) < 0) assign(i);
  return names;
}
}  // namespace

QStringList FrameFileNames(const TFrameExportJob& job) {
  if (job.NameByFrameNumber) return FrameFileNamesByNumber(job);
  const qsizetype n = job.Frames.size();
  QStringList names;
  names.reserve(n);
  QHash<QString, int> seen;  // play-time text -> frames named with it so far
  for (qsizetype i = 0; i < n; ++i) {
    const qint64 t = job.NameByPlayTime ? job.PlayTimes.value(i, -1) : -1;
    if (t < 0) {
      names << FrameFileName(job.Folder, job.Name, job.Start, i, n, job.Format);
      continue;
    }
    const QString text = PlayTimeFileText(t);
    const int k = ++seen[text];
    names << job.Folder + QLatin1Char('/') + job.Name + text + (k > 1 ? QStringLiteral("-%1").arg(k) : QString()) +
                 QLatin1Char('.') + FrameFileExtension(job.Format);
  }
  return names;
}

QByteArray EncodeFrame(const QImage& frame, TFrameFileFormat format, int jpegQuality) {
  switch (format) {
    case TFrameFileFormat::Jpg: return EncodeJpeg(frame, jpegQuality);
    case TFrameFileFormat::Bmp: return EncodeBmp(frame);
    case TFrameFileFormat::Gif: return EncodeGif(frame);
    case TFrameFileFormat::Png: return EncodePng(frame);
  }
  throw KcError(QCoreApplication::translate("FrameExport", "Unknown file format."));
}

namespace {
struct TEncoded {
  QByteArray Data;
  QString Error;  // empty when encoded
};
}  // namespace

qsizetype ExportFrameFiles(const TFrameExportJob& job, const TFrameProgress& progress, const TFrameFileWriter& writer,
                           int threads) {
  const qsizetype n = job.Frames.size();
  const TFrameFileWriter write = writer ? writer : TFrameFileWriter(WriteFileData);
  const QStringList names = FrameFileNames(job);
  if (threads <= 0) threads = qMax(1, QThread::idealThreadCount());

  // Encoders run in a pool of their own so that nothing else queued on the global pool
  // can hold the run up; `ahead` bounds the encoded files waiting in memory.
  QThreadPool pool;
  pool.setMaxThreadCount(threads);
  // One more than the workers, so with 4 threads a fifth frame is queued and a freed worker has
  // something to start on.
  const qsizetype ahead = threads + 1;
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::deque<QFuture<TEncoded>> pending;
  qsizetype next = 0;
  const auto launch = [&] {
    while (next < n && qsizetype(pending.size()) < ahead) {
      const QImage frame = job.Frames[next];
      const TFrameFileFormat format = job.Format;
      const int quality = job.JpegQuality;
      pending.push_back(QtConcurrent::run(&pool, [frame, format, quality, stop]() -> TEncoded {
        // This text is never shown: stop is set only in finish, which drops the remaining results
        // unread.
        if (stop->load()) return {QByteArray(), QStringLiteral("cancelled")};
        try {
          return {EncodeFrame(frame, format, quality), QString()};
        } catch (const KcError& e) {
          return {QByteArray(), e.Text};
        } catch (const std::bad_alloc&) {
          return {QByteArray(), QCoreApplication::translate("FrameExport", "There is not enough memory to encode the frame.")};
        }
      }));
      ++next;
    }
  };
  const auto finish = [&] {
    stop->store(true);
    // Frames not yet started return at once because of stop, and those being encoded run to their
    // end before the export returns or throws.
    for (auto& f : pending) f.waitForFinished();
    pending.clear();
  };

  try {
    for (qsizetype i = 0; i < n; ++i) {
      launch();
      // Called after launch, so workers already have frames while it runs. It may throw to cancel,
      // which leads to the catch block before file i is written.
      if (progress) progress(i);
      const QString& path = names[i];
      // Frames are queued and taken off in list order, so the front is frame i; result() waits
      // until it is encoded.
      TEncoded enc = pending.front().result();
      pending.pop_front();
      if (!enc.Error.isEmpty()) throw KcError(enc.Error);
      write(path, enc.Data);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return n;
}
