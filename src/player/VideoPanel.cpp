/*
 * Setting or clearing a frame only stores it and schedules a repaint; painting then fits the
 * picture's rectangle to the panel, blackens the rest and draws a cached scaled copy.
 */
#include "player/VideoPanel.h"

#include <QPainter>

TVideoPanel::TVideoPanel(QWidget* parent) : QWidget(parent) {
  // Qt erases nothing before a paint, so paintEvent must cover every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
}

void TVideoPanel::ShowVideoFrame(const QImage& frame, QSize displaySize) {
  FPicture = frame;
  FDisplaySize = displaySize.isValid() && !displaySize.isEmpty() ? displaySize : frame.size();
  update();
}

void TVideoPanel::ClearVideoFrame() {
  FPicture = QImage();
  FScaled = QImage();
  FDisplaySize = QSize();
  update();
}

QRect TVideoPanel::PictureRect() const {
  if (FPicture.isNull() || FDisplaySize.isEmpty() || width() <= 0 || height() <= 0) return {};
  // A 1920 x 1080 display size in an 800 x 600 panel becomes 800 x 450, placed 75 pixels down.
  const QSize fit = FDisplaySize.scaled(size(), Qt::KeepAspectRatio);
  return QRect(QPoint((width() - fit.width()) / 2, (height() - fit.height()) / 2), fit);
}

void TVideoPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = PictureRect();
  if (r.isEmpty()) {
    p.fillRect(rect(), Qt::black);
    return;
  }
  // Black around the picture only; the picture covers the rest.
  const QRegion around = QRegion(rect()) - QRegion(r);
  for (const QRect& b : around) p.fillRect(b, Qt::black);
  // Scaled once per picture and size, into a format the painter draws without converting.
  if (FScaledKey != FPicture.cacheKey() || FScaled.size() != r.size()) {
    // The rectangle already has the display aspect ratio, so ignoring it here stretches non-square
    // pixels to their proper shape.
    FScaled = (r.size() == FPicture.size() ? FPicture : FPicture.scaled(r.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                  .convertToFormat(QImage::Format_RGB32);
    FScaledKey = FPicture.cacheKey();
  }
  p.drawImage(r.topLeft(), FScaled);
}
