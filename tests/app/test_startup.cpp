// The application itself, started with an empty home: it creates its data folder and
// writes the default settings file when it ends in an orderly way.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

#include "app/kcp_common.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

TEST(Startup, EmptyHomeGetsDataFolderAndDefaultSettingsFile) {
  const QString home = NewTestDir("home");
  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/app/kinoclip", {});
  ASSERT_TRUE(app.waitForStarted(30000));
  const QString data = home + "/.local/share/Morvane/kcp";
  for (int i = 0; i < 300 && !QFileInfo(data).isDir(); ++i) QThread::msleep(100);
  EXPECT_TRUE(QFileInfo(data).isDir());
  EXPECT_FALSE(QFile::exists(data + "/kcp.dat")) << "nothing is written before the end";
  QThread::msleep(500);  // let the window come up
  ::kill(pid_t(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  EXPECT_EQ(QFileInfo(data + "/kcp.dat").size(), 96);
  // No media library is loaded or extracted at start-up.
  EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList({"kcp.dat"}));
}

// The application closed on a full disk keeps the settings file it had, byte for byte,
// and still ends (its message box is closed as the session closes it).
TEST(Startup, ClosedOnAFullDiskKeepsTheOldSettingsFile) {
  const QString home = NewTestDir("home");
  TSmallFileSystem fs(256 * 1024, home + "/.local/share");
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  const QString data = home + "/.local/share/Morvane/kcp";
  ASSERT_TRUE(QDir().mkpath(data));
  // A settings file of an earlier run with all four values set (written by the library).
  {
    TSettings s(data + "/kcp.dat", SettingsFileKey());
    s.GrabInterval = 500;
    s.AddTimeWatermark = true;
    s.OpenVideoFilePath = home;
    s.SaveGIFFilePath = home;
  }
  QFile f(data + "/kcp.dat");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  ASSERT_GT(old.size(), 96);
  fs.Fill();

  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/app/kinoclip", {});
  ASSERT_TRUE(app.waitForStarted(30000));
  QThread::msleep(1500);  // let the window come up
  // The first SIGTERM closes the window; the settings write fails and its error box is
  // shown; a later SIGTERM closes that box as the ending session would.
  bool ended = false;
  for (int i = 0; i < 60 && !ended; ++i) {
    ::kill(pid_t(app.processId()), SIGTERM);
    ended = app.waitForFinished(1000);
  }
  if (!ended) {
    app.kill();
    app.waitForFinished(10000);
  }
  ASSERT_TRUE(ended) << "the application did not end";
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList({"kcp.dat"}));
}
