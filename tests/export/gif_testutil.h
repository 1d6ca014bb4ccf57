/*
 * Runs two command-line programs on a GIF and turns their output into values a test can compare.
 * ReadGifInfo parses gifsicle's text listing into a TGifInfo, while the two decode functions take
 * raw RGB bytes from ImageMagick's convert and copy them into QImages. The functions share no
 * state, and each call starts its program anew. A failed run shows only in the result (Ok false, a
 * null image or an empty list), so check that before trusting the rest.
 */
#pragma once
// Reading GIF files back with gifsicle, an independent decoder, for the GIF tests.
#include <QByteArray>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

#include "support/testenv.h"

struct TGifInfoImage {
  int Width = 0, Height = 0;
  int LocalTableSize = 0;          // 0: no local colour table
  std::vector<QRgb> Colors;        // the local colour table
  int TransIndex = -1;             // -1: no transparency
  int DelayCs = 0;
  int Left = 0, Top = 0;
  QString Disposal;                // empty: none given (0)
};

struct TGifInfo {
  bool Ok = false;
  int ScreenW = 0, ScreenH = 0;
  bool GlobalTable = false;
  int Loop = -1;                   // -1: no looping extension; 0: forever; n: repeat count
  std::vector<TGifInfoImage> Images;
};

inline TGifInfo ReadGifInfo(const QString& file) {
  TGifInfo info;
  QByteArray out, err;
  if (RunProgram(QStringLiteral("gifsicle"), {QStringLiteral("--info"), QStringLiteral("--color-info"), file}, &out, &err) != 0) return info;
  info.Ok = true;
  const QRegularExpression screen(QStringLiteral("logical screen (\\d+)x(\\d+)"));
  const QRegularExpression image(QStringLiteral("^\\s*\\+ image #\\d+ (\\d+)x(\\d+)(.*)$"));
  const QRegularExpression trans(QStringLiteral("transparent (\\d+)"));
  const QRegularExpression table(QStringLiteral("^\\s*(local|global) color table \\[(\\d+)\\]"));
  const QRegularExpression color(QStringLiteral("(\\d+): #([0-9A-Fa-f]{6})"));
  const QRegularExpression delay(QStringLiteral("delay (\\d+)\\.(\\d+)s"));
  // True from a local table's header until the next image line, so the rows of a global table are
  // not stored as an image's colours.
  bool inLocal = false;
  // The first pattern that matches claims the line. An image line appends an entry, and the table,
  // colour and delay lines after it fill in the last entry, so the order of the listing matters.
  for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'))) {
    QRegularExpressionMatch m;
    if ((m = screen.match(line)).hasMatch()) {
      info.ScreenW = m.captured(1).toInt();
      info.ScreenH = m.captured(2).toInt();
    } else if ((m = image.match(line)).hasMatch()) {
      TGifInfoImage im;
      im.Width = m.captured(1).toInt();
      im.Height = m.captured(2).toInt();
      const auto t = trans.match(m.captured(3));
      if (t.hasMatch()) im.TransIndex = t.captured(1).toInt();
      const auto at = QRegularExpression(QStringLiteral(" at (\\d+),(\\d+)")).match(m.captured(3));
      if (at.hasMatch()) {
        im.Left = at.captured(1).toInt();
        im.Top = at.captured(2).toInt();
      }
      info.Images.push_back(im);
      inLocal = false;
    } else if ((m = table.match(line)).hasMatch()) {
      if (m.captured(1) == QLatin1String("global")) {
        info.GlobalTable = true;
      } else if (!info.Images.empty()) {
        info.Images.back().LocalTableSize = m.captured(2).toInt();
        inLocal = true;
      }
    } else if (line.trimmed().startsWith(QLatin1Char('|'))) {
      if (inLocal && !info.Images.empty()) {
        auto it = color.globalMatch(line);
        auto& colors = info.Images.back().Colors;
        // Runs for each row of the table but changes the size only on the first. Entries that are
        // never listed stay 0, while listed ones get full alpha and so compare equal to qRgb
        // values.
        colors.resize(size_t(info.Images.back().LocalTableSize));
        while (it.hasNext()) {  // gifsicle lists the table in columns: take each entry's own index
          const auto c = it.next();
          const size_t i = c.captured(1).toUInt();
          if (i < colors.size()) colors[i] = 0xff000000u | c.captured(2).toUInt(nullptr, 16);
        }
      }
    } else if (line.contains(QLatin1String("loop forever"))) {
      info.Loop = 0;
    } else if (line.contains(QLatin1String("loop count"))) {
      info.Loop = line.section(QLatin1String("loop count"), 1).trimmed().toInt();
    } else if ((m = delay.match(line)).hasMatch() && !info.Images.empty()) {
      const auto disposal = QRegularExpression(QStringLiteral("disposal (\\w+)")).match(line);
      if (disposal.hasMatch()) info.Images.back().Disposal = disposal.captured(1);
      // The fraction is cut or padded to two digits before it is read as hundredths: "1.5" gives
      // 100 + 50 = 150, and "0.05" gives 5.
      info.Images.back().DelayCs = m.captured(1).toInt() * 100 + m.captured(2).left(2).leftJustified(2, QLatin1Char('0')).toInt();
    }
  }
  return info;
}

// One frame of a GIF as decoded by ImageMagick, in RGB888.
inline QImage DecodeGifFrame(const QString& file, int index, int w, int h) {
  // The index in brackets selects one frame, counted from 0. The output must be exactly w * h * 3
  // bytes, 24 for a 4 x 2 frame, so a frame of another size gives a null image.
  QByteArray out;
  if (RunProgram(QStringLiteral("convert"), {QStringLiteral("%1[%2]").arg(file).arg(index), QStringLiteral("-depth"), QStringLiteral("8"),
                                             QStringLiteral("rgb:-")},
                 &out) != 0 ||
      out.size() != qsizetype(w) * h * 3)
    return QImage();
  QImage img(w, h, QImage::Format_RGB888);
  // Copied row by row because QImage pads each line to a multiple of 4 bytes: at width 5 a row
  // holds 15 bytes of pixels but takes 16.
  for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), out.constData() + qsizetype(y) * w * 3, size_t(w) * 3);
  return img;
}

// Every frame of a GIF as a viewer shows it (ImageMagick's -coalesce: each frame drawn over
// the picture before as its disposal says), in RGB888.
inline std::vector<QImage> DecodeGifShown(const QString& file, int w, int h) {
  QByteArray out;
  std::vector<QImage> frames;
  if (RunProgram(QStringLiteral("convert"), {file, QStringLiteral("-coalesce"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgb:-")},
                 &out) != 0)
    return frames;
  // Coalesced frames all have the size of the logical screen, so w and h must be that size, not a
  // single frame's; otherwise the cuts between pictures fall in the wrong places.
  const qsizetype one = qsizetype(w) * h * 3;
  for (qsizetype at = 0; at + one <= out.size(); at += one) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), out.constData() + at + qsizetype(y) * w * 3, size_t(w) * 3);
    frames.push_back(img);
  }
  return frames;
}
