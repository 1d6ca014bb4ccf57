/*
 * Turns mouse events into signals for the window. Both controls also hand each event to their Qt
 * base class, and its place relative to the signals matters.
 */
#include "main/main_widgets.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>

#include "main/capture.h"

void TClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
    e->accept();  // the click belongs to the label, not to what lies beneath it
    emit clicked();
  }
}

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, 1000);
  setPageStep(1);
  setSingleStep(1);
  setTickPosition(QSlider::NoTicks);
  setValue(0);
  setFocusPolicy(Qt::NoFocus);
}

void TTrackBar::mousePressEvent(QMouseEvent* e) {
  // Sent before setValue, so a listener that heeds value changes only while the mouse is down also
  // catches this jump.
  emit MouseDown();
  if (e->button() == Qt::LeftButton) {
    // Move the thumb under the pointer first, so that the press then drags it.
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    if (!handle.contains(e->position().toPoint())) {
      // The thumb's left edge travels the groove less the thumb's width: groove 200, thumb 10, a
      // click 100 into the groove gives 95 of 190, so 500 of 1000.
      const int span = std::max(1, groove.width() - handle.width());
      const int x = int(e->position().x()) - groove.x() - handle.width() / 2;
      setValue(QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, opt.upsideDown));
    }
  }
  QSlider::mousePressEvent(e);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* e) {
  // The base class ends the drag before listeners hear of the release.
  QSlider::mouseReleaseEvent(e);
  emit MouseUp();
}
