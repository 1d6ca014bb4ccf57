#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace {

// Qt's own application options (QGuiApplication, QApplication): accepted and left to the
// application object, which takes them out of argv, but not listed in --help.
const char* const kQtValueOptions[] = {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                                       "qwindowicon", "qwindowtitle", "display", "geometry", "style", "stylesheet",
                                       "session", "qmljsdebugger"};
const char* const kQtFlagOptions[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

QString ProgramName(const QStringList& arguments) {
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("kinoclip") : name;
}

}  // namespace

QString VersionLine() { return QStringLiteral("Kinoclip " KC_VERSION_TEXT); }

QStringList MainWindowKeys() {
  // The keys as the keyboard names them; what each does in the user's language.
  static const char* const kKeys[][2] = {
      {"Ctrl+O", QT_TRANSLATE_NOOP("CommandLine", "open a video")},
      {"F1", QT_TRANSLATE_NOOP("CommandLine", "show the help page")},
      {"Ctrl+Q", QT_TRANSLATE_NOOP("CommandLine", "quit")},
      {"Space", QT_TRANSLATE_NOOP("CommandLine", "play or pause")},
      {"Right", QT_TRANSLATE_NOOP("CommandLine", "step one frame forward")},
      {"Left", QT_TRANSLATE_NOOP("CommandLine", "step one frame back")},
      {"Home", QT_TRANSLATE_NOOP("CommandLine", "go to the start of the video")},
      {"Ctrl+G", QT_TRANSLATE_NOOP("CommandLine", "go to a frame by its number or play time")},
      {"Ctrl+C", QT_TRANSLATE_NOOP("CommandLine", "copy the first-selected frame of the strip")},
      {"Ctrl+V", QT_TRANSLATE_NOOP("CommandLine", "insert the clipboard's picture into the strip")},
      {"Del", QT_TRANSLATE_NOOP("CommandLine", "delete the selected frames of the strip")},
      {"Ctrl+Left", QT_TRANSLATE_NOOP("CommandLine", "move the selected frames one place back")},
      {"Ctrl+Right", QT_TRANSLATE_NOOP("CommandLine", "move the selected frames one place forward")},
      {"Ctrl+Home", QT_TRANSLATE_NOOP("CommandLine", "move the selected frames to the front")},
      {"Ctrl+End", QT_TRANSLATE_NOOP("CommandLine", "move the selected frames to the end")},
  };
  QStringList keys;
  for (const auto& k : kKeys)
    keys << QString::fromLatin1(k[0]) + QLatin1Char('\t') + QCoreApplication::translate("CommandLine", k[1]);
  return keys;
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
  const QString program = ProgramName(arguments);
  QCommandLineParser parser;
  // -platform, -style: Qt's single-dash words stay whole words.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("CommandLine", "Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QCoreApplication::translate("CommandLine", "Show the version and exit."));
  parser.addOption(help);
  parser.addOption(version);
  for (const char* name : kQtValueOptions) {
    QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  for (const char* name : kQtFlagOptions) {
    QCommandLineOption o(QString::fromLatin1(name));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  parser.addPositionalArgument(QStringLiteral("file"),
                               QCoreApplication::translate("CommandLine", "A video file (or file: URL) to open; after -- every argument is a file."),
                               QStringLiteral("[file]"));

  TCommandLine result;
  QStringList args = arguments;
  if (args.isEmpty()) args << program;
  if (!parser.parse(args)) {
    result.Action = TCommandLine::Refuse;
    result.Text = QCoreApplication::translate("CommandLine", "%1: %2 Try '%1 --help'.\n").arg(program, parser.errorText());
    return result;
  }
  if (parser.isSet(help)) {
    QString text = QCoreApplication::translate("CommandLine",
                                               "Usage: %1 [options] [file]\n"
                                  "Takes still frames out of video files.\n\n"
                                  "Options:\n"
                                  "  -h, --help     Show this help and exit.\n"
                                  "  -v, --version  Show the version and exit.\n"
                                  "  --             Every argument after this is a file.\n\n"
                                  "Arguments:\n"
                                  "  file           A video file (or file: URL) to open at start.\n\n"
                                  "Keys of the main window:\n")
                       .arg(program);
    for (const QString& entry : MainWindowKeys()) {
      const QString key = entry.section(QLatin1Char('\t'), 0, 0);
      text += QStringLiteral("  %1 %2\n").arg(key, -12).arg(entry.section(QLatin1Char('\t'), 1));
    }
    result.Action = TCommandLine::ShowHelp;
    result.Text = text;
    return result;
  }
  if (parser.isSet(version)) {
    result.Action = TCommandLine::ShowVersion;
    result.Text = VersionLine() + QLatin1Char('\n');
    return result;
  }
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty()) {
    result.File = files.first();
    if (result.File.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) result.File = QUrl(result.File).toLocalFile();
  }
  return result;
}
