/*
 * Filters key presses on a line edit, leaving the decision to NumberBoxKeyPasses; a refused key is
 * counted, beeped and swallowed.
 */
#include "controls/digits_only.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <atomic>

#include "app/number_box_keys.h"

namespace {
std::atomic<int> gBeeps{0};
}

void TDigitsOnly::Install(QLineEdit* edit) {
  edit->installEventFilter(new TDigitsOnly(edit));
  // The star also accepts an empty box.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

int TDigitsOnly::Beeps() { return gBeeps.load(); }

bool TDigitsOnly::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const QClipboard* clip = QGuiApplication::clipboard();
  // The clipboard text goes along so that a paste can be judged by its content; false hands the
  // key on to the edit.
  if (NumberBoxKeyPasses(*static_cast<QKeyEvent*>(event), clip ? clip->text() : QString())) return false;
  ++gBeeps;
  QApplication::beep();
  return true;
}
