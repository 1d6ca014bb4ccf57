// The application itself, started with an empty home: it creates its data folder and
// writes the default settings file when it ends in an orderly way.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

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
