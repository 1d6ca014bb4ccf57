#pragma once
#include <QApplication>

// The application object: its notify() is the general error handler.
class TKcApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override;
};

// Makes ErrorBox, InfoBox and WarningBox show modal message boxes.
void InstallQtMessageBoxes();
// SIGTERM and SIGINT end the application in an orderly way (windows closed, settings written).
void InstallTerminationHandler();
