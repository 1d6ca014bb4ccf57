#include "controls/CancellableWork.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QWidget>

std::function<void(TCancellableWork&, int)> TCancellableWork::OnStep;

namespace {
// Disables every enabled control below parent except keep and its ancestors (whose other
// children are disabled instead) and the bar.
void disableAllBut(QWidget* parent, const QWidget* keep, const QWidget* bar, QList<QPointer<QWidget>>& disabled) {
  for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (w == keep || w == bar || w->isWindow()) continue;
    if (keep && w->isAncestorOf(keep)) {
      disableAllBut(w, keep, bar, disabled);
    } else if (w->isEnabled() && !w->isHidden()) {
      w->setEnabled(false);
      disabled << w;
    }
  }
}
}  // namespace

TCancellableWork::TCancellableWork(QWidget* window, QProgressBar* bar, QAbstractButton* cancel)
    : FWindow(window), FBar(bar), FCancel(cancel) {
  if (FWindow) {
    disableAllBut(FWindow, FCancel, FBar, FDisabled);
    FWindow->installEventFilter(this);
  }
  if (FCancel) {
    FCancelWasEnabled = FCancel->isEnabled();
    FCancelWasHidden = FCancel->isHidden();
    FCancel->setEnabled(true);
    FCancel->show();
    connect(FCancel, &QAbstractButton::clicked, this, &TCancellableWork::Cancel);
  }
}

TCancellableWork::~TCancellableWork() {
  if (FWindow) FWindow->removeEventFilter(this);
  for (const QPointer<QWidget>& w : FDisabled)
    if (w) w->setEnabled(true);
  if (FCancel) {
    FCancel->setEnabled(FCancelWasEnabled);
    if (FCancelWasHidden) FCancel->hide();
  }
}

void TCancellableWork::Step(int position, int maximum) {
  if (FBar) {
    // A bar whose maximum equals its minimum would show a busy animation instead.
    const int max = maximum > 0 ? maximum : 1;
    if (FBar->maximum() != max || FBar->minimum() != 0) FBar->setRange(0, max);
    FBar->setValue(position);
  }
  if (OnStep) OnStep(*this, position);
  Check();
}

void TCancellableWork::Check() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (FCancelled) throw KcCancelled();
}

bool TCancellableWork::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FWindow) {
    // Closing the window or pressing Escape while the work runs cancels the work and
    // keeps the window.
    if (event->type() == QEvent::Close) {
      event->ignore();
      FCancelled = true;
      return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      FCancelled = true;
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

QAbstractButton* TCancellableWork::CancelButton() const { return FCancel.data(); }
