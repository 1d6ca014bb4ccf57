// Every window and menu of the application as a real X server shows it: a virtual screen
// (Xvfb) with the openbox window manager and no compositor, the window tour opening each
// window in turn (before and after the frame editor has been opened once), each one taken
// from the X server and checked for being blank. Run at scale 1 and 2.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <map>

#include "support/testenv.h"
#include "support/virtual_desktop.h"
#include "window_tour_client.h"

namespace {

TVirtualDesktop* gDesktop = nullptr;
QString gWhy;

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
  QProcessEnvironment extra;
  extra.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
  const TTourRun run = RunWindowTour(out, gDesktop->Display, extra);
  ASSERT_TRUE(run.Ended) << "the tour hung or crashed: " << run.Err.toStdString();
  const QString& text = run.Out;
  ASSERT_TRUE(text.contains(QStringLiteral("TOUR done"))) << text.toStdString() << run.Err.toStdString();

  std::map<QString, QString> seen;
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.size() >= 3 && f[0] == QLatin1String("WINDOW")) seen[f[1]] = line;
  }
  for (const QString& name : TourWindowNames()) {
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
