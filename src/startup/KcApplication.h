#pragma once
#include <QApplication>

#include "desktop/message_box.h"  // InstallQtMessageBoxes

// The application object: its notify() is the general error handler.
class TKcApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// SIGTERM and SIGINT end the application in an orderly way (windows closed, settings written).
void InstallTerminationHandler();
