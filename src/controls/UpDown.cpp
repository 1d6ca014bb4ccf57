/*
 * Steps the number in a text box with two arrow buttons. A click reaches Step, which reads the box
 * through Position and writes the result through SetPosition, so box and stored position agree
 * afterwards.
 */
#include "controls/UpDown.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

TUpDown::TUpDown(QLineEdit* associate, int min, int max, int increment, QWidget* parent)
    : QWidget(parent), FAssociate(associate), FMin(min), FMax(max), FIncrement(increment), FPosition(min) {
  FUp = new QToolButton(this);
  FDown = new QToolButton(this);
  FUp->setArrowType(Qt::UpArrow);
  FDown->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {FUp, FDown}) {
    b->setFocusPolicy(Qt::NoFocus);  // clicking the arrows leaves the focus where it was
    b->setAutoRepeat(true);
    b->setIconSize(QSize(6, 6));
  }
  connect(FUp, &QToolButton::clicked, this, [this] { StepUp(); });
  connect(FDown, &QToolButton::clicked, this, [this] { StepDown(); });
  setFocusPolicy(Qt::NoFocus);
}

int TUpDown::Position() const {
  bool ok = false;
  const int v = FAssociate->text().toInt(&ok);
  // A number too large for int fails to parse too, and falls back to FPosition.
  return ok ? std::clamp(v, FMin, FMax) : FPosition;
}

void TUpDown::SetPosition(int value) {
  FPosition = std::clamp(value, FMin, FMax);
  FAssociate->setText(QString::number(FPosition));
}

void TUpDown::Step(int direction) {
  // 64-bit arithmetic keeps the sum from overflowing before the clamp; in 0..100 by 10, 95 steps
  // up to 100.
  const qint64 v = qint64(Position()) + qint64(direction) * FIncrement;
  SetPosition(int(std::clamp<qint64>(v, FMin, FMax)));
}

void TUpDown::resizeEvent(QResizeEvent*) {
  const int h = height() / 2;
  FUp->setGeometry(0, 0, width(), h);
  FDown->setGeometry(0, h, width(), height() - h);
}
