#pragma once
// A virtual screen (Xvfb) with the openbox window manager on it, for tests of what only a
// real X server shows: painting as the server holds it, window activation, keyboard focus.
#include <QProcess>
#include <QString>

class TVirtualDesktop {
 public:
  ~TVirtualDesktop() { Stop(); }
  // Starts both; false with *why when this machine cannot.
  bool Start(QString* why);
  void Stop();
  // The display name, ":N".
  QString Display;

 private:
  QProcess FServer;
  QProcess FWM;
};
