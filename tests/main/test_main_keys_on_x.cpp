// The main window's keys and the question before frames are discarded, on a real X server
// (Xvfb) under openbox, where window activation and keyboard focus are the desktop's: the
// probe program opens a real clip, asks for another by Ctrl+O, types its path into the
// real open dialog, and checks that Space plays and pauses wherever the focus ended up.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "support/testenv.h"
#include "support/virtual_desktop.h"

TEST(KeysOnX, SpacePlaysWhereverTheFocusIsAndOpenAsksFirst) {
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << why.toStdString();
  if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
    GTEST_SKIP() << "xdotool is not installed (deps/packages.txt lists it)";
  TVirtualDesktop desktop;
  if (!desktop.Start(&why)) GTEST_SKIP() << why.toStdString();

  const QString out = NewTestDir(QStringLiteral("keys-x"));
  QProcessEnvironment env = HomeEnvironment(NewTestDir(QStringLiteral("keys-home")));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  env.insert(QStringLiteral("DISPLAY"), desktop.Display);
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.start(QStringLiteral(KC_BINARY_DIR "/tests/main/kc_keys_on_x_probe"),
              {out, clips + QStringLiteral("/vtest.avi"), clips + QStringLiteral("/box.mp4")});
  ASSERT_TRUE(probe.waitForStarted(30000));
  if (!probe.waitForFinished(180000)) {
    probe.kill();
    probe.waitForFinished(10000);
    FAIL() << "the probe hung after:\n" << probe.readAllStandardOutput().toStdString();
  }
  const QString text = QString::fromLocal8Bit(probe.readAllStandardOutput());
  const QString err = QString::fromLocal8Bit(probe.readAllStandardError());
  ASSERT_TRUE(text.contains(QStringLiteral("PROBE done"))) << text.toStdString() << err.toStdString();

  QStringList seen;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (!line.startsWith(QStringLiteral("CHECK "))) continue;
    seen << line.section(QLatin1Char(' '), 1, 1);
    EXPECT_EQ(line.section(QLatin1Char(' '), 2, 2), "ok") << line.toStdString();
  }
  for (const char* name : {"window-active", "first-video", "question-before-dialog", "cancel-keeps-everything",
                           "typed-path-opens", "strip-emptied", "space-pauses-after-open", "space-plays-again",
                           "tab-reaches-open", "space-on-open-button-pauses", "click-steps-keeps-focus",
                           "click-on-picture-takes-focus", "space-after-picture-click-plays"})
    EXPECT_TRUE(seen.contains(QLatin1String(name))) << name;
  EXPECT_TRUE(text.contains(QStringLiteral("Discard 2 captured frames? | Do not ask again"))) << text.toStdString();
  // The question as the X server showed it.
  const QImage shot(out + QStringLiteral("/discard-on-open.png"));
  EXPECT_GT(shot.width(), 200);
  EXPECT_GT(shot.height(), 100);
}
