#pragma once
// A virtual screen (Xvfb) with the openbox window manager on it and no compositor, for
// tests that need what only a real X server shows.
#include <QProcess>
#include <QString>

class TVirtualDesktop {
 public:
  ~TVirtualDesktop() { Stop(); }
  // Starts both; false with *why when this machine cannot.
  bool Start(QString* why);
  void Stop();
  // The display's name, e.g. ":1", once started.
  QString Display;

 private:
  QProcess FServer;
  QProcess FWM;
};
