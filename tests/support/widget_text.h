#pragma once
// What a widget shows as text, and the width that text needs: shared by the checks that
// every text of a window is readable and fits (any language).
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

inline QString WidgetText(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

// The width the text needs: the label's font metrics and frame, or the button's own
// minimum size hint (font metrics and the style's margins). 0: not measured (wrapped or
// rich text).
inline int NeededTextWidth(QWidget* w) {
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->wordWrap() || l->textFormat() == Qt::RichText || l->text().contains(QLatin1Char('<'))) return 0;
    return l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->frameWidth() + 2 * l->margin();
  }
  if (qobject_cast<QAbstractButton*>(w)) return w->minimumSizeHint().width();
  return 0;
}
