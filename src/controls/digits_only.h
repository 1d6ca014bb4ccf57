#pragma once
// The key filter of the number boxes: the digits 0 to 9 and Backspace pass; any other
// typed character is dropped with the system beep. Keys that type nothing (arrows,
// Home, End, Delete), the dialog's keys (Tab, Return, Escape) and the editing shortcuts
// (select all, copy, cut, paste of digits, undo, redo) keep working.
#include <QObject>

class QLineEdit;

class TDigitsOnly : public QObject {
  Q_OBJECT
 public:
  explicit TDigitsOnly(QObject* parent = nullptr) : QObject(parent) {}
  // Installs a filter (owned by the edit) on edit, and a validator that keeps anything but
  // digits out of it by the other roads in (the context menu's paste, dropped text). Every
  // number box of the application takes its keys through it.
  static void Install(QLineEdit* edit);
  // Beeps given since the start of the process (for tests: the beep itself is not seen).
  static int Beeps();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
