#pragma once
// The window tour's list of texts: every text a window shows, one line each,
//   TEXT<tab>window<tab>kind<tab>fit|cut NEED/HAVE|-<tab>text
// kind: title, label, button, group, item (a list's entry), menu, tip (tool tip), painted
// (a skin button's caption). Texts that are the user's data (typed values, file lists,
// the font list) are left out. Line breaks in a text are written as \n.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QWidget>
#include <cstdio>

#include "controls/SkinArt.h"
#include "controls/VLImgBtn.h"
#include "support/widget_text.h"

inline void PrintText(const QString& window, const char* kind, const QString& fit, QString text) {
  text = text.trimmed();
  if (text.isEmpty()) return;
  text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
  std::printf("TEXT\t%s\t%s\t%s\t%s\n", qPrintable(window), kind, qPrintable(fit), text.toUtf8().constData());
}

// Whether w lies inside a widget whose texts are the user's data or a control's own parts.
inline bool InsideDataWidget(QWidget* w, QWidget* top) {
  for (QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
    if (qobject_cast<QLineEdit*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractItemView*>(p)) return true;
  return false;
}

// Whether the text fits its widget, and the widget its window.
inline QString FitOf(QWidget* w, QWidget* top) {
  const int right = w->mapTo(top, QPoint(w->width(), 0)).x();
  if (w != top && right > top->width()) return QStringLiteral("cut %1/%2 (past the window's edge)").arg(right).arg(top->width());
  const int need = NeededTextWidth(w);
  if (need <= 0) return QStringLiteral("-");
  return need <= w->width() ? QStringLiteral("fit") : QStringLiteral("cut %1/%2").arg(need).arg(w->width());
}

inline void PrintTexts(QWidget* top, const QString& window) {
  PrintText(window, "title", QStringLiteral("-"), top->windowTitle());
  if (auto* menu = qobject_cast<QMenu*>(top)) {
    for (QAction* a : menu->actions())
      if (a->isVisible() && !a->isSeparator()) PrintText(window, "menu", QStringLiteral("-"), QString(a->text()).remove(QLatin1Char('&')));
    return;
  }
  if (qobject_cast<QComboBox*>(top->parentWidget())) {  // a list opened from a combo box: its entries
    if (auto* view = top->findChild<QAbstractItemView*>())
      for (int i = 0; i < view->model()->rowCount(); ++i)
        PrintText(window, "item", QStringLiteral("-"), view->model()->index(i, 0).data().toString());
    return;
  }
  QList<QWidget*> all = top->findChildren<QWidget*>();
  all.prepend(top);
  for (QWidget* w : all) {
    if (w != top && (!w->isVisibleTo(top) || InsideDataWidget(w, top))) continue;
    PrintText(window, "tip", QStringLiteral("-"), w->toolTip());
    if (auto* b = qobject_cast<TVLImgBtn*>(w)) {
      const QString caption = TSkinArt::Caption(b->objectName());
      PrintText(window, "painted", TSkinArt::CaptionFits(b->objectName()) ? QStringLiteral("fit") : QStringLiteral("cut"), caption);
    } else if (qobject_cast<QLabel*>(w)) {
      PrintText(window, "label", FitOf(w, top), WidgetText(w));
    } else if (qobject_cast<QAbstractButton*>(w)) {
      PrintText(window, "button", FitOf(w, top), QString(WidgetText(w)).remove(QLatin1Char('&')));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      PrintText(window, "group", QStringLiteral("-"), g->title());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (c->objectName() == QLatin1String("ComboBoxFonts") || c->isEditable()) continue;  // font names, typed paths
      for (int i = 0; i < c->count(); ++i) PrintText(window, "item", QStringLiteral("-"), c->itemText(i));
    }
  }
}
