#pragma once
// A control placed with a fixed rectangle (a button, a check box) made wide enough for
// its text in the user's language and font: never narrower than its minimum size hint.
#include <QWidget>
#include <algorithm>

inline void WidenToText(QWidget* w) {
  w->ensurePolished();
  w->resize(std::max(w->width(), w->minimumSizeHint().width()), w->height());
}
