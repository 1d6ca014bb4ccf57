#pragma once
// Long work on the user-interface thread that the user can cancel. While an instance lives,
// the window's controls are disabled except for the progress bar and the cancel button;
// Step moves the bar and lets window messages through, so that every window repaints and
// the cancel button, the window's close button and Escape are heard. All three end the
// work: the next Step throws KcCancelled. The destructor gives the controls back.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

#include "app/work_cancel.h"

class QAbstractButton;
class QProgressBar;
class QWidget;

class TCancellableWork : public QObject {
  Q_OBJECT
 public:
  // window: the dialog doing the work; bar: its progress bar (may be null); cancel: the
  // button that cancels (shown and enabled for the time of the work).
  TCancellableWork(QWidget* window, QProgressBar* bar, QAbstractButton* cancel);
  ~TCancellableWork() override;

  // Position of maximum (0 based) reached: moves the bar, processes pending window
  // messages, then throws KcCancelled when the user has cancelled.
  void Step(int position, int maximum);
  // Processes pending window messages and throws KcCancelled when the user has cancelled.
  void Check();
  void Cancel() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }

  // Tests: called in every Step, after the bar has moved and before the messages are
  // processed (a test clicks the cancel button here, as a user would).
  static std::function<void(TCancellableWork& work, int position)> OnStep;
  QAbstractButton* CancelButton() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> FWindow;
  QPointer<QProgressBar> FBar;
  QPointer<QAbstractButton> FCancel;
  QList<QPointer<QWidget>> FDisabled;  // the controls this work disabled
  bool FCancelWasEnabled = true;
  bool FCancelWasHidden = false;
  bool FCancelled = false;
};
