/*
 * Carries out the two windowless commands. One prints the time of each shot as the scan reports
 * it; the other collects the pictures and times of each video in a TSheetFrames and passes them to
 * SaveContactSheet. Those pictures come from EvenFrames, which steps through the video itself, or
 * from ShotFrames, which relies on ScanShots. The collectors report failure through why and the
 * saving by KcError; RunContactSheetCommand turns both into a line on err and goes on with the
 * next video.
 */
#include "shots/shot_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "app/errors.h"
#include "app/play_time.h"
#include "shots/ShotDetector.h"
#include "shots/VideoFrames.h"
#include "export/sheet_layout.h"

namespace {

constexpr int kSheetMargin = 5;  // as the strip's contact sheet

void PrintLine(FILE* to, const QString& line) {
  std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), to);
  // Flushed line by line, so a program reading through a pipe gets each result while a long scan
  // is still running.
  std::fflush(to);
}

// Pictures and Times run in parallel, one time per picture. Width and Height are the video's own
// size, for the header and the cell shape.
struct TSheetFrames {
  QList<QImage> Pictures;
  QList<int64_t> Times;
  int Width = 0, Height = 0;
  int64_t DurationUs = -1;
};

// count frames spread evenly: frame k is the one shown at the middle of the k-th of count
// equal parts of the video.
bool EvenFrames(const QString& file, int count, TSheetFrames* out, QString* why) {
  TVideoFrames video;
  if (!video.Open(file, why)) return false;
  out->Width = video.Width();
  out->Height = video.Height();
  out->DurationUs = video.DurationUs();
  if (out->DurationUs <= 0) {
    *why = QCoreApplication::translate("TShots", "the length of the video is not known");
    return false;
  }
  // Seeking costs a decode from the key frame before; a target close ahead is reached by
  // decoding on.
  constexpr int64_t kDecodeOnUs = 2000000;
  int64_t lastUs = -1;
  AVFrame* f = nullptr;
  for (int k = 0; k < count; ++k) {
    // For 80 seconds and a count of 4 the targets are 10, 30, 50 and 70 seconds.
    const int64_t target = int64_t((k + 0.5) * double(out->DurationUs) / count);
    // A target at or before the last frame also needs a seek: when one frame spans several parts,
    // the reader has already passed the next target and must go back to find that frame again.
    if (lastUs < 0 || target <= lastUs || target - lastUs > kDecodeOnUs) {
      // A first target within the first two seconds needs no seek, because the reader still stands
      // at the start.
      if (k > 0 || target > kDecodeOnUs) video.SeekTo(target);
    }
    AVFrame* last = nullptr;
    int64_t lastTime = -1;
    while ((f = video.Next()) != nullptr) {
      last = f;
      lastTime = video.TimeUs(f);
      if (lastTime >= target) break;
    }
    if (!last) {
      if (out->Pictures.isEmpty()) {
        *why = QCoreApplication::translate("TShots", "no frame of the video can be decoded");
        return false;
      }
      break;  // the video ends (or is damaged) before: the sheet shows what there is
    }
    out->Pictures.append(video.Picture(last));
    out->Times.append(lastTime);
    lastUs = lastTime;
    if (!f) break;
  }
  return true;
}

bool ShotFrames(const QString& file, int maxShots, double threshold, TSheetFrames* out, QString* why) {
  {
    // The inner scope closes this reader before the scan opens the file for itself.
    TVideoFrames probe;  // the size and length for the header
    if (!probe.Open(file, why)) return false;
    out->Width = probe.Width();
    out->Height = probe.Height();
    out->DurationUs = probe.DurationUs();
  }
  TShotScan scan;
  scan.File = file;
  scan.Threshold = threshold;
  scan.MaxShots = maxShots;
  scan.KeepPictures = true;
  std::vector<TShot> shots;
  if (!ScanShots(scan, &shots, why)) return false;
  for (TShot& s : shots) {
    out->Pictures.append(s.Picture);
    out->Times.append(s.PtsUs);
  }
  return true;
}

QString SheetExtension(TSheetFormat format) {
  switch (format) {
    case TSheetFormat::Bmp: return QStringLiteral(".bmp");
    case TSheetFormat::Png: return QStringLiteral(".png");
    case TSheetFormat::Jpeg: break;
  }
  return QStringLiteral(".jpg");
}

}  // namespace

QString ShotTimeText(int64_t ptsUs) {
  // Microseconds are cut off, not rounded: 83456999 gives 83456 ms, printed as 01:23.456. Negative
  // times count as 0.
  const int64_t ms = std::max<int64_t>(ptsUs, 0) / 1000;
  if (ms < 3600000) return FormatPlayTime(uint32_t(ms));
  return QStringLiteral("%1:%2:%3.%4")
      .arg(ms / 3600000)
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

int RunScenesCommand(const QString& file, double threshold, FILE* out, FILE* err) {
  TShotScan scan;
  scan.File = file;
  scan.Threshold = threshold;
  // Times are printed from the callback, so no list is requested and lines already printed stay
  // even if the scan fails later.
  scan.OnShot = [out](const TShot& s) { PrintLine(out, ShotTimeText(s.PtsUs)); };
  QString why;
  if (!ScanShots(scan, nullptr, &why)) {
    PrintLine(err, QStringLiteral("kinoclip: %1: %2.").arg(file, why));
    return 1;
  }
  return 0;
}

int RunContactSheetCommand(const TSheetCommand& c, FILE* err) {
  const QFileInfo outInfo(c.Out);
  // A single video also goes into a folder when Out is an existing one; otherwise Out is taken as
  // the file to write.
  const bool intoFolder = c.Files.size() > 1 || outInfo.isDir();
  TSheetFormat format = TSheetFormat::Jpeg;
  if (intoFolder) {
    if (!QDir().mkpath(c.Out)) {
      PrintLine(err, QCoreApplication::translate("TShots", "kinoclip: %1: the folder cannot be made.").arg(c.Out));
      return 1;
    }
  } else {
    format = SheetFileFor(c.Out, TSheetFormat::Jpeg).Format;
  }
  QSet<QString> namesTaken;
  int failed = 0;
  for (int i = 0; i < c.Files.size(); ++i) {
    const QString& file = c.Files[i];
    QString target = c.Out;
    if (intoFolder) {
      // Named after the video; two videos of one name get "-2", "-3" ...
      const QString base = QFileInfo(file).completeBaseName();
      QString name = base + SheetExtension(format);
      // Only names given out in this run are compared: clip.avi and clip.mp4 become clip.jpg and
      // clip-2.jpg, while a sheet already in the folder is not considered.
      for (int n = 2; namesTaken.contains(name); ++n) name = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(SheetExtension(format));
      namesTaken.insert(name);
      target = QDir(c.Out).filePath(name);
    }
    const QString progress = QStringLiteral("kinoclip: [%1/%2] %3").arg(i + 1).arg(c.Files.size()).arg(file);
    TSheetFrames frames;
    QString why;
    const int rows = c.Rows > 0 ? c.Rows : 4;
    // A given number of rows limits the shots, 5 rows of 4 columns to 20; -1 sets no limit.
    const bool ok = c.ByShots ? ShotFrames(file, c.Rows > 0 ? c.Rows * c.Columns : -1, c.Threshold, &frames, &why)
                              : EvenFrames(file, rows * c.Columns, &frames, &why);
    if (ok) {
      try {
        // Without given rows the grid is sized only now, when the number of shots is known. Evenly
        // spread frames keep the planned rows even if fewer were found.
        const int sheetRows = c.ByShots && c.Rows <= 0 ? SheetRowsForFrames(frames.Pictures.size(), c.Columns) : rows;
        TSheetLabels labels;
        if (c.Label) {
          labels.On = true;
          labels.Header = SheetHeaderText(QFileInfo(file).fileName(), frames.DurationUs, frames.Width, frames.Height);
          for (int64_t t : frames.Times) labels.Times << SheetTimeText(t);
        }
        SaveContactSheet(frames.Pictures, sheetRows, c.Columns, c.Width, kSheetMargin, frames.Width, frames.Height,
                         target, format, {}, labels);
        PrintLine(err, QCoreApplication::translate("TShots", "%1: %2 frames, written to %3").arg(progress).arg(frames.Pictures.size()).arg(target));
        continue;
      } catch (const KcError& e) {
        why = e.Text;
      }
    }
    // Reached when collecting failed or saving threw; a written sheet has already continued. Final
    // dots are removed from the reason because the message adds its own.
    ++failed;
    while (why.endsWith(QLatin1Char('.'))) why.chop(1);
    PrintLine(err, QCoreApplication::translate("TShots", "%1: failed: %2.").arg(progress, why));
  }
  return failed == 0 ? 0 : 1;
}
