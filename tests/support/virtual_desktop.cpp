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
  if (xvfb.isEmpty() || openbox.isEmpty() || import.isEmpty()) {
    *why = QStringLiteral("Xvfb, openbox or ImageMagick's import is not installed (deps/packages.txt lists them)");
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
  QThread::msleep(1000);  // openbox takes the screen over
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
