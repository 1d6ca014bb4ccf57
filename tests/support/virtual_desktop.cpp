#include "support/virtual_desktop.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include "support/testenv.h"

bool TVirtualDesktop::Start(QString* why) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
  const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
  if (xvfb.isEmpty() || openbox.isEmpty() || import.isEmpty() || xprop.isEmpty()) {
    *why = QStringLiteral("Xvfb, openbox, xprop or ImageMagick's import is not installed (deps/packages.txt lists them)");
    return false;
  }
  // -displayfd picks a free display and writes its number.
  FServer.setProgram(xvfb);
  FServer.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("2560x1600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  FServer.start();
  QElapsedTimer t;
  t.start();
  QByteArray number;
  while (!number.contains('\n') && t.elapsed() < 30000 && FServer.state() != QProcess::NotRunning) {
    FServer.waitForReadyRead(200);
    number += FServer.readAllStandardOutput();
  }
  if (!number.contains('\n')) {
    *why = QStringLiteral("Xvfb could not start: %1").arg(QString::fromLocal8Bit(FServer.readAllStandardError()).trimmed());
    return false;
  }
  Display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), Display);
  env.insert(QStringLiteral("HOME"), TestHome());
  FWM.setProcessEnvironment(env);
  FWM.start(openbox, {QStringLiteral("--sm-disable")});
  if (!FWM.waitForStarted(10000)) {
    *why = QStringLiteral("openbox could not start");
    return false;
  }
  // openbox has taken the screen over (it manages the windows mapped from now on) once it
  // names its check window on the root window; asked again until it does (xprop's -spy
  // would hold its lines in a buffer while writing to a pipe).
  QByteArray seen;
  QElapsedTimer wm;
  wm.start();
  while (!seen.contains("window id #") && wm.elapsed() < 30000 && FWM.state() == QProcess::Running) {
    QProcess ask;
    ask.setProcessEnvironment(env);
    ask.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    ask.waitForFinished(10000);
    seen = ask.readAllStandardOutput();
    if (!seen.contains("window id #")) QThread::msleep(20);
  }
  if (FWM.state() == QProcess::Running && !seen.contains("window id #")) {
    *why = QStringLiteral("openbox did not take the screen over: %1").arg(QString::fromLocal8Bit(seen).trimmed());
    return false;
  }
  if (FWM.state() != QProcess::Running) {
    *why = QStringLiteral("openbox ended at once: %1").arg(QString::fromLocal8Bit(FWM.readAllStandardError()).trimmed());
    return false;
  }
  return true;
}

void TVirtualDesktop::Stop() {
  for (QProcess* p : {&FWM, &FServer})
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      if (!p->waitForFinished(5000)) p->kill(), p->waitForFinished(5000);
    }
}
