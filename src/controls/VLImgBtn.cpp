#include "controls/VLImgBtn.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

TVLImgBtn::TVLImgBtn(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  setGeometry(0, 0, 80, 25);
}

TVLImgBtn::~TVLImgBtn() = default;

int TVLImgBtn::StateIndex() const {
  if (!isEnabled()) return 0;
  if (FDown) return 3;
  if (FMouseIn) return 2;
  return 1;
}

void TVLImgBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int state = StateIndex();
  const int W = width(), H = height();
  if (!FPic.isNull()) {
    // Rows state x H to state x H + H - 1 of the strip, cut at the button's width.
    const qreal r = FPic.devicePixelRatio();
    if (r != devicePixelRatioF()) p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(0, 0, W, H), FPic, QRectF(0, state * H * r, W * r, H * r));
    return;
  }
  const QPixmap* pics[4] = {&FPicDisable, &FPicNormal, &FPicMouseOver, &FPicMouseDown};
  // Without a strip the separate picture is drawn over the parent's colour.
  p.fillRect(rect(), palette().color(backgroundRole()));
  if (!pics[state]->isNull()) p.drawPixmap(0, 0, *pics[state]);
}

void TVLImgBtn::SetDown(bool v) {
  if (!FHoldDown) return;
  FHolding = v;
  FDown = v;
  update();
}

void TVLImgBtn::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled()) {
    if (FHoldDown) FHolding = !FHolding;
    FDown = true;
    FPressed = true;
    repaint();
  }
  emit OnMouseDown(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

void TVLImgBtn::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && isEnabled() && FPressed) {
    FPressed = false;
    if (!FHolding) FDown = false;
    repaint();
    emit OnClick(this);
  }
  emit OnMouseUp(this, e->button(), e->modifiers(), e->position().toPoint().x(), e->position().toPoint().y());
}

// No double clicks: the second click of a pair is one more press.
void TVLImgBtn::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void TVLImgBtn::MouseEnter() {
  if (!isEnabled()) return;
  emit OnMouseEnter(this);
  FMouseIn = true;
  update();
}

void TVLImgBtn::MouseLeave() {
  if (!isEnabled()) return;
  emit OnMouseLeave(this);
  FMouseIn = false;
  update();
}

void TVLImgBtn::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  MouseEnter();
}

void TVLImgBtn::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  MouseLeave();
}

void TVLImgBtn::setEnabled(bool v) {
  MouseLeave();
  QWidget::setEnabled(v);
  update();
}

void TVLImgBtn::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // Disabled through a parent: the hover state goes too, as with our own setter.
  if (e->type() == QEvent::EnabledChange && !isEnabled()) {
    FMouseIn = false;
    FPressed = false;
    update();
  }
}

void TVLImgBtn::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  repaint();
}

void TVLImgBtn::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  repaint();
}
