#pragma once
// Small pictures and ink measurements shared by the watermark and replay tests.
#include <QApplication>
#include <QColor>
#include <QMouseEvent>
#include <QWidget>
#include <QImage>
#include <QRect>

// A picture whose every pixel differs from its neighbours (x, y and a channel of its own),
// so a wrong block or a stale pixel shows.
inline QImage GradientPicture(int w, int h, QImage::Format fmt = QImage::Format_RGB32) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * 7 + y * 3) & 0xFF));
  return img.convertToFormat(fmt);
}

inline QImage Plain(int w, int h, QRgb c, QImage::Format fmt = QImage::Format_RGB32) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  return img.convertToFormat(fmt);
}

// The bounding box of the pixels that differ between a and b (null when none do).
inline QRect ChangedBox(const QImage& a0, const QImage& b0) {
  const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
  QRect box;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

inline bool SamePixels(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

// A left click in the middle of a widget, as the mouse gives it.
inline void LeftClick(QWidget* w) {
  const QPointF at(w->width() / 2.0, w->height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}
