// Kinoclip: start-up and shutdown.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/errors.h"
#include "app/folders.h"
#include "app/kcp_common.h"
#include "app/media_libraries.h"
#include "app/preferences.h"
#include "app/program_info.h"
#include "app/translations.h"
#include "desktop/AVLib.h"
#include "desktop/message_box.h"
#include "main/theme.h"
#include "main/unit_main.h"
#include "shots/ShotDetector.h"
#include "shots/shot_commands.h"
#include "startup/KcApplication.h"
#include "strip/thumbnails.h"

namespace {
bool haveDisplay() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;  // the user chose a platform, e.g. offscreen
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
// --scenes and --contact-sheet: no window, so no display is needed (the sheet's texts are
// drawn through the offscreen platform).
int RunWithoutWindow(int argc, char** argv, const TCommandLine& commandLine) {
  // Only a sheet draws (its texts need the font machinery of a GUI application).
  std::unique_ptr<QCoreApplication> app;
  if (commandLine.Action == TCommandLine::ContactSheet) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  InstallTranslations(QLocale::system(), TranslationFolders(QCoreApplication::applicationDirPath()));
  QString why;
  try {
    const QString folder = KcpDataFolder();
    // Only what reads and decodes: the windowless commands show, play and filter nothing.
    const auto load = [&why](const QString& from) { return LoadAVLibForReading(from, &why); };
    if (!LoadMediaLibraries(folder, load, [&folder] { ExtractDllLibTo(folder); })) {
      std::fprintf(stderr, "kinoclip: the media libraries in %s could not be loaded: %s\n",
                   folder.toLocal8Bit().constData(), why.toLocal8Bit().constData());
      return 1;
    }
  } catch (const KcError& e) {
    std::fprintf(stderr, "kinoclip: %s\n", e.Text.toLocal8Bit().constData());
    return 1;
  }
  AV.av_log_set_level(AV_LOG_QUIET);  // a damaged file's decoder messages are not ours to print
  const double threshold = ShotThresholdPreference(kDefaultShotThreshold);
  if (commandLine.Action == TCommandLine::Scenes)
    return RunScenesCommand(commandLine.Files.first(), threshold, stdout, stderr);
  TSheetCommand c;
  c.Out = commandLine.SheetOut;
  c.Files = commandLine.Files;
  if (commandLine.Columns > 0) c.Columns = commandLine.Columns;
  c.Rows = commandLine.Rows;
  if (commandLine.Width > 0) c.Width = commandLine.Width;
  c.Label = commandLine.Label;
  c.ByShots = commandLine.ByShots;
  c.Threshold = threshold;
  return RunContactSheetCommand(c, stderr);
}
}  // namespace

int main(int argc, char** argv) {
  // The command line first: --help, --version and a refused option need no display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  TCommandLine commandLine;
  QString exeDir, noDisplay;
  {
    // A plain core application for the user's language of the help and error lines (no
    // display needed); the real one follows.
    int coreArgc = 1;
    QCoreApplication core(coreArgc, argv);
    exeDir = QCoreApplication::applicationDirPath();
    InstallTranslations(QLocale::system(), TranslationFolders(exeDir));
    commandLine = ParseCommandLine(arguments);
    noDisplay = QCoreApplication::translate("main",
                                            "Kinoclip needs a graphical desktop, and no display was found (neither "
                                            "DISPLAY nor WAYLAND_DISPLAY is set).");
  }
  switch (commandLine.Action) {
    case TCommandLine::ShowHelp:
    case TCommandLine::ShowVersion:
      std::fputs(commandLine.Text.toLocal8Bit().constData(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCommandLine::Refuse:
      std::fputs(commandLine.Text.toLocal8Bit().constData(), stderr);
      return kUsageExitStatus;
    case TCommandLine::Scenes:
    case TCommandLine::ContactSheet:
      return RunWithoutWindow(argc, argv, commandLine);
    case TCommandLine::Run:
      break;
  }
  if (!haveDisplay()) {
    std::fprintf(stderr, "%s\n", noDisplay.toLocal8Bit().constData());
    return 1;
  }
  TKcApplication app(argc, argv);
  InstallTranslations(QLocale::system(), TranslationFolders(exeDir));
  InstallQtMessageBoxes();
  InstallTerminationHandler();

  // The two web addresses; the help is the page shipped inside the application.
  OnlineHelpURL = HelpPageResource();
  HomePageURL = QStringLiteral("https://kinoclip.org/");
  // The settings object reads kcp.dat from the per-user data folder (made when missing),
  // once what a run cut short left there is gone.
  const QString dataFolder = KcpDataFolder();
  RemoveDataFolderLeftovers(dataFolder);
  const QString settingsFile = dataFolder + QStringLiteral("kcp.dat");
  Settings = new TSettings(settingsFile, SettingsFileKey());
  QApplication::setApplicationName(QStringLiteral("Kinoclip"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kinoclip"));
  QApplication::setApplicationVersion(Settings->Version());
  QGuiApplication::setDesktopFileName(QStringLiteral("kinoclip"));  // the icon of kinoclip.desktop
  // The skin, or the desktop's look where the user chose it in Settings.
  InstallTheme(app, UseDesktopLook());
  // The main window; creating it creates the frame strip. The other windows (Settings, Export
  // Frames, the editor and its "Save" prompt) are made by the command that shows them and
  // exist only while they are shown; their global references point at them meanwhile.
  auto formMain = std::make_unique<TFormMain>();
  FormMain = formMain.get();
  // Showing the main window sizes it to the screen; then the message loop runs.
  formMain->show();
  // kinoclip FILE: that video opens as if chosen in the open dialog
  formMain->OpenFileArgument(arguments);
  const int rc = app.exec();

  formMain.reset();
  delete Settings;  // writes the settings file
  Settings = nullptr;
  OnlineHelpURL.clear();
  HomePageURL.clear();
  return rc;
}
