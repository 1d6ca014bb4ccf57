#pragma once
// Frames and file helpers shared by the tests of the animated GIF builder.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "export/VLGIFForm.h"
#include "support/testenv.h"

// A colourful frame: gradients with a hue that moves with seed.
inline QImage ColourFrame(int w, int h, int seed, QImage::Format format = QImage::Format_RGB888) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgb((x * 255 / std::max(1, w - 1) + seed * 37) & 255, (y * 255 / std::max(1, h - 1) + seed * 11) & 255,
                              ((x + y) * 4 + seed * 53) & 255));
  return format == QImage::Format_RGB888 ? img : img.convertToFormat(format);
}

// A still scene with a moving part: a gradient background with a fixed grain, and a
// square that moves right by 6 pixels a frame (frame seed 100 repeats the one before).
inline QImage SceneFrame(int w, int h, int i) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int grain = ((x * 7 + y * 13) % 5) - 2;
      img.setPixel(x, y, qRgb(std::clamp(40 + x + grain, 0, 255), std::clamp(30 + y * 2 + grain, 0, 255), std::clamp(90 + grain, 0, 255)));
    }
  const int sx = 10 + 6 * i, sy = 20 + 2 * i;
  for (int y = sy; y < std::min(h, sy + 30); ++y)
    for (int x = sx; x < std::min(w, sx + 30); ++x) img.setPixel(x, y, qRgb(230, ((x - sx) * 8) & 255, ((y - sy) * 8) & 255));
  return img;
}

inline QString Write(TVLGIF& gif, const QString& name, const std::vector<QImage>& frames) {
  gif.GIFFileName = NewTestDir() + QLatin1Char('/') + name;
  for (const QImage& f : frames) gif.AddFrame(f);
  EXPECT_TRUE(gif.SaveToDisk());
  return gif.GIFFileName;
}

inline QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
