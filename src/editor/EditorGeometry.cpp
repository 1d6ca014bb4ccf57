/*
 * Computes sizes, rectangles and texts for the frame editor from plain numbers. The functions keep
 * no state and do not call each other; the longest one corrects a proposed rubber band rectangle
 * in place, in three steps whose order matters.
 */
#include "editor/EditorGeometry.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

int NearestInt(double v) {
  // Halfway cases go to the even neighbour, whatever the current rounding mode.
  const double f = std::floor(v);
  // 2.5 gives 2 and 3.5 gives 4. For -2.5 the floor is -3, which is odd, so the result is -2.
  const double d = v - f;
  double r;
  if (d < 0.5) r = f;
  else if (d > 0.5) r = f + 1;
  else r = (std::fmod(f, 2.0) == 0.0) ? f : f + 1;
  return int(r);
}

QSize EditorWindowSize(QSize frame, QSize desktop) {
  int w = std::max(frame.width() + 260, 650);
  int h = std::max(frame.height() + 100, 480);
  // The desktop limit comes after the minimum and wins over it: on a desktop 700 wide the width is
  // 620, not 650.
  if (w > desktop.width() - 80) w = desktop.width() - 80;
  if (h > desktop.height() - 80) h = desktop.height() - 80;
  return {w, h};
}

TFloatRect CropStartRect(QSize view, QSize picture) {
  // A 400 x 300 picture in an 800 x 600 view gives a 200 x 150 band from (300, 225) to (500, 375).
  const int a = picture.width() / 2, b = picture.height() / 2;
  const int l = (view.width() - a) / 2, t = (view.height() - b) / 2;
  return {double(l), double(t), double(l + a), double(t + b)};
}

TFloatRect ResizeStartRect(QSize view, QSize picture) {
  const int l = (view.width() - picture.width()) / 2, t = (view.height() - picture.height()) / 2;
  return {double(l), double(t), double(l + picture.width()), double(t + picture.height())};
}

void RubberbandResizingRule(const TFloatRect& O, TFloatRect& N, TRBDragState state, bool ctrl, bool shift,
                            bool keepInside, int ox, int oy, int pw, int ph) {
  using S = TRBDragState;
  const double ow = O.Right - O.Left, oh = O.Bottom - O.Top;
  // N arrives as the proposed rectangle. Only the dragged edge is read from it, and its distance
  // to the old centre is mirrored: with O from 0 to 100 and the left edge pulled to 20, the result
  // runs from 20 to 80.
  if (ctrl) {
    const double cx = (O.Left + O.Right) / 2, cy = (O.Top + O.Bottom) / 2;
    double hw = ow / 2, hh = oh / 2;
    switch (state) {
      case S::Left: hw = cx - N.Left; break;
      case S::Top: hh = cy - N.Top; break;
      case S::Right: hw = N.Right - cx; break;
      case S::Bottom: hh = N.Bottom - cy; break;
      case S::TopLeft: hw = cx - N.Left; hh = cy - N.Top; break;
      case S::TopRight: hw = N.Right - cx; hh = cy - N.Top; break;
      case S::BottomLeft: hw = cx - N.Left; hh = N.Bottom - cy; break;
      case S::BottomRight: hw = N.Right - cx; hh = N.Bottom - cy; break;
      case S::Move: case S::None: break;
    }
    // At least 2 on each side of the centre, so a handle pulled across the centre cannot turn the
    // rectangle inside out.
    hw = std::max(hw, 2.0);
    hh = std::max(hh, 2.0);
    N = {cx - hw, cy - hh, cx + hw, cy + hh};
  }
  // Side handles derive the other dimension from the one pulled; corners derive the width from the
  // height. An old band of 200 x 100 pulled at the right to width 300 becomes 150 high. The tests
  // on ow and oh prevent a division by zero.
  if (shift && ow > 0 && oh > 0) {
    const double nw = N.Right - N.Left, nh = N.Bottom - N.Top;
    switch (state) {
      case S::Left: case S::Right: N.Bottom = N.Top + oh * nw / ow; break;
      case S::Top: case S::Bottom: N.Right = N.Left + ow * nh / oh; break;
      case S::TopLeft: case S::BottomLeft: N.Left = N.Right - ow * nh / oh; break;
      case S::TopRight: case S::BottomRight: N.Right = N.Left + ow * nh / oh; break;
      case S::Move: case S::None: break;
    }
  }
  // Runs last, so the picture's bounds win over the proportions set above. A move carries the
  // opposite edge along to keep the old size, while a resize only stops the edge.
  if (keepInside) {
    const bool moving = state == S::Move;
    if (ox >= N.Left) {
      N.Left = ox;
      if (moving) N.Right = N.Left + ow;
    }
    if (ox + pw <= N.Right) {
      N.Right = ox + pw;
      if (moving) N.Left = N.Right - ow;
    }
    if (oy >= N.Top) {
      N.Top = oy;
      if (moving) N.Bottom = N.Top + oh;
    }
    if (oy + ph <= N.Bottom) {
      N.Bottom = oy + ph;
      if (moving) N.Top = N.Bottom - oh;
    }
  }
}

int PercentFromCaption(const QString& caption) {
  QString p = caption;
  p.remove(QLatin1Char('%'));
  p.remove(QLatin1Char(' '));
  if (p.isEmpty()) return -1;
  bool ok = false;
  const int v = p.toInt(&ok);
  return ok ? v : 100;
}

QSize PercentSize(QSize picture, int percent) {
  // The product is formed in 64 bits so that a large percentage cannot overflow it; 333 at 50
  // percent gives 166.
  return {int(qint64(picture.width()) * percent / 100), int(qint64(picture.height()) * percent / 100)};
}

QString RubberbandInfoText(int x, int y, int w, int h, bool showPos, bool showSize) {
  if (showPos && showSize) return QCoreApplication::translate("TFormEditKCP", "X: %1, Y: %2   Size: %3 X %4").arg(x).arg(y).arg(w).arg(h);
  if (showPos) return QCoreApplication::translate("TFormEditKCP", "X: %1, Y: %2").arg(x).arg(y);
  if (showSize) return QCoreApplication::translate("TFormEditKCP", "Size: %1 X %2").arg(w).arg(h);
  return QString();
}
