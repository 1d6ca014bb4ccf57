// Every window and menu of the application as a real X server shows it: a virtual screen
// (Xvfb) with the openbox window manager and no compositor, the window tour opening each
// window in turn (before and after the frame editor has been opened once), each one taken
// from the X server and checked for being blank. Run at scale 1 and 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <map>

#include "support/testenv.h"

namespace {

// A virtual screen with openbox on it, for the life of the test suite.
class TVirtualDesktop {
 public:
  ~TVirtualDesktop() { Stop(); }
  // Starts both; false with *why when this machine cannot.
  bool Start(QString* why) {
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
  void Stop() {
    for (QProcess* p : {&FWM, &FServer})
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(5000)) p->kill(), p->waitForFinished(5000);
      }
  }
  QString Display;

 private:
  QProcess FServer;
  QProcess FWM;
};

TVirtualDesktop* gDesktop = nullptr;
QString gWhy;

// Every window and menu the tour must show: the main window's before and after the editor
// has been opened, and the editor's own.
QStringList ExpectedWindows() {
  QStringList names{QStringLiteral("main"), QStringLiteral("main-after-editor")};
  for (const char* round : {"before", "after"})
    for (const char* w : {"export-menu", "wallpaper-menu", "settings", "options", "about", "open-video", "export-frames",
                          "export-frames-formats", "save-gif", "gif-complete-box", "contact-sheet", "select-images",
                          "strip-menu", "info-box"})
      names << QString::fromLatin1(round) + QLatin1Char('-') + QString::fromLatin1(w);
  for (const char* w : {"editor", "editor-percent-menu", "editor-crop-menu", "editor-resize-menu", "editor-text-watermark",
                        "editor-image-watermark", "editor-watermark-file", "editor-save-prompt"})
    names << QString::fromLatin1(w);
  return names;
}

class WindowsOnX : public ::testing::TestWithParam<int> {
 protected:
  static void SetUpTestSuite() {
    gDesktop = new TVirtualDesktop;
    if (!gDesktop->Start(&gWhy)) {
      delete gDesktop;
      gDesktop = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete gDesktop;
    gDesktop = nullptr;
  }
};

TEST_P(WindowsOnX, EveryWindowIsDrawn) {
  if (!gDesktop) GTEST_SKIP() << gWhy.toStdString();
  const int scale = GetParam();
  const QString out = NewTestDir(QStringLiteral("tour-x%1").arg(scale));
  const QString home = NewTestDir(QStringLiteral("tour-home"));
  QProcessEnvironment env = HomeEnvironment(home);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), gDesktop->Display);
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  QProcess tour;
  tour.setProcessEnvironment(env);
  tour.start(QStringLiteral(KC_BINARY_DIR "/tests/main/kc_window_tour"), {out});
  ASSERT_TRUE(tour.waitForStarted(30000));
  ASSERT_TRUE(tour.waitForFinished(600000)) << "the tour hung";
  const QString text = QString::fromLocal8Bit(tour.readAllStandardOutput());
  const QString err = QString::fromLocal8Bit(tour.readAllStandardError());
  ASSERT_EQ(tour.exitStatus(), QProcess::NormalExit) << err.toStdString();
  ASSERT_TRUE(text.contains(QStringLiteral("TOUR done"))) << text.toStdString() << err.toStdString();

  std::map<QString, QString> seen;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() >= 3 && f[0] == QLatin1String("WINDOW")) seen[f[1]] = line;
  }
  for (const QString& name : ExpectedWindows()) {
    auto it = seen.find(name);
    if (it == seen.end()) {
      ADD_FAILURE() << "scale " << scale << ": the tour did not show " << name.toStdString();
      continue;
    }
    EXPECT_TRUE(it->second.contains(QStringLiteral(" ok "))) << "scale " << scale << ": " << it->second.toStdString()
                                                              << " (picture in " << out.toStdString() << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, WindowsOnX, ::testing::Values(1, 2), [](const auto& info) {
  return "Scale" + std::to_string(info.param);
});

}  // namespace
