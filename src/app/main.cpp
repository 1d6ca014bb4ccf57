// Kinoclip: start-up and shutdown.
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/KcApplication.h"
#include "app/kcp_common.h"

namespace {
bool haveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;  // the user chose a platform, e.g. offscreen
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

int main(int argc, char** argv) {
  if (!haveDisplay()) {
    std::fprintf(stderr, "Kinoclip needs a graphical desktop, and no display was found (neither DISPLAY nor WAYLAND_DISPLAY is set).\n");
    return 1;
  }
  TKcApplication app(argc, argv);
  InstallQtMessageBoxes();
  InstallTerminationHandler();

  // 1. the two web addresses
  OnlineHelpURL = QStringLiteral("https://kinoclip.org/help/");
  HomePageURL = QStringLiteral("https://kinoclip.org/");
  // 2. the per-user data folder, 3. the settings object
  const QString settingsFile = KcpDataFolder() + QStringLiteral("kcp.dat");
  Settings = new TSettings(settingsFile, SettingsFileKey());
  // 4. the application object
  QApplication::setApplicationName(QStringLiteral("Kinoclip"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kinoclip"));
  QApplication::setApplicationVersion(Settings->Version());
  // 5. the windows
  auto formMain = std::make_unique<QMainWindow>();
  formMain->setWindowTitle(QStringLiteral("Kinoclip"));
  formMain->resize(760, 540);
  // 6. the message loop
  formMain->show();
  const int rc = app.exec();

  formMain.reset();
  delete Settings;  // writes the settings file
  Settings = nullptr;
  OnlineHelpURL.clear();
  HomePageURL.clear();
  return rc;
}
