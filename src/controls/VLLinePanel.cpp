/*
 * Paints a flat panel in layers: background, centred caption, then the border rings, which
 * therefore cover any caption text reaching the edge. The setters for colours and width schedule a
 * repaint.
 */
#include "controls/VLLinePanel.h"

#include <QPainter>

#include "controls/desktop_look.h"

TVLLinePanel::TVLLinePanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVLLinePanel::SetBorderColor(int index, const QColor& c) {
  if (index < 0 || index > 2) return;
  FColors[index] = c;
  update();
}

void TVLLinePanel::SetBorderWidth(int w) {
  FBorderWidth = std::max(0, w);
  setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
  update();
}

void TVLLinePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The desktop look takes the window colour of the user's palette.
  p.fillRect(rect(), UsesDesktopLook() ? palette().color(QPalette::Window) : FColor);
  if (!FCaption.isEmpty()) {
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, FCaption);
  }
  QRect r = rect();
  // The cap at 3 keeps the index inside FColors; a width of 5 still reserves margins of 5.
  for (int ring = 0; ring < std::min(FBorderWidth, 3); ++ring) {
    // Small panels run out of room early: 10 x 4 draws rings at 10 x 4 and 8 x 2, then stops at
    // height 0.
    if (r.width() <= 0 || r.height() <= 0) break;
    const QColor& c = FColors[ring];
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
    r.adjust(1, 1, -1, -1);
  }
}
