/*
 * A filter on a line edit passes a key press on when it is an editing or navigation key, types
 * nothing, or types one digit from 0 to 9; otherwise it swallows the key, beeps and counts it.
 */
#include "export/digits_only.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <atomic>

namespace {
std::atomic<int> gBeeps{0};
}

void TDigitsOnly::Install(QLineEdit* edit) { edit->installEventFilter(new TDigitsOnly(edit)); }

int TDigitsOnly::Beeps() { return gBeeps.load(); }

bool TDigitsOnly::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  // Backspace, Return and some others carry a control character as text and would fail the digit
  // test below.
  switch (k->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return false;
    default:
      break;
  }
  const QString t = k->text();
  if (t.isEmpty()) return false;  // a key that types nothing
  if (t.size() == 1 && t[0] >= QLatin1Char('0') && t[0] <= QLatin1Char('9')) return false;
  ++gBeeps;
  QApplication::beep();
  return true;
}
