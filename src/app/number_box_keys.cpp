/*
 * Decides which key presses a number box accepts and reads its text back as a number. Editing keys
 * and shortcuts are judged before the typed text, since their text need not be a digit.
 */
#include "app/number_box_keys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QRegularExpression>

bool IsDigitText(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

bool NumberBoxKeyPasses(const QKeyEvent& k, const QString& clipboardText) {
  switch (k.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      return true;
    default:
      break;
  }
  if (k.matches(QKeySequence::Paste)) return IsDigitText(clipboardText);
  // Ctrl with a letter can carry a control character as its text, which the digit test below would
  // refuse.
  for (const QKeySequence::StandardKey s : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                            QKeySequence::Undo, QKeySequence::Redo})
    if (k.matches(s)) return true;
  const QString t = k.text();
  if (t.isEmpty()) return true;  // a key that types nothing
  return t.size() == 1 && IsDigitText(t);
}

bool IsNumberBoxChar(QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 8; }

int32_t ReadBoxNumber(const QString& text, int32_t fallback) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  if (!number.match(text).hasMatch()) return fallback;
  bool ok = false;
  // The pattern admits any number of digits, so "2147483648" matches but overflows here and gives
  // fallback; " +12 " gives 12.
  const int v = text.trimmed().toInt(&ok, 10);
  return ok ? v : fallback;
}
