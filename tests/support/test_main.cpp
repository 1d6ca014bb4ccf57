// The main of every test binary. Before anything else it points HOME and the XDG
// folders at a new temporary folder and selects the offscreen platform, so that no
// test touches the real user's files or needs a display.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/testenv.h"

extern QString gTestHome;

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/kinoclip-test-XXXXXX";
  const char* home = mkdtemp(tmpl);
  if (!home) return 2;
  const std::string h(home);
  setenv("HOME", h.c_str(), 1);
  setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (h + "/.cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (h + "/run").c_str(), 1);
  setenv("TMPDIR", (h + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  QDir().mkpath(QString::fromStdString(h + "/run"));
  QDir().mkpath(QString::fromStdString(h + "/tmp"));
  QFile::setPermissions(QString::fromStdString(h + "/run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  gTestHome = QString::fromStdString(h);

  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  SetMsgBoxHandler([](TMsgKind kind, QWidget*, const QString& text, const QString& caption) {
    RecordedBoxes().push_back({kind, text, caption});
  });
  const int rc = RUN_ALL_TESTS();
  if (!std::getenv("KC_KEEP_TEST_HOME")) QDir(gTestHome).removeRecursively();
  return rc;
}
