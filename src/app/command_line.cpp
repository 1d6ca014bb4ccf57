#include "app/command_line.h"

#include <QCommandLineParser>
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
  return {
      QStringLiteral("Ctrl+O\topen a video"),
      QStringLiteral("F1\tshow the help page"),
      QStringLiteral("Ctrl+Q\tquit"),
      QStringLiteral("Space\tplay or pause"),
      QStringLiteral("Right\tstep one frame forward"),
      QStringLiteral("Left\tstep one frame back"),
      QStringLiteral("Home\tgo to the start of the video"),
      QStringLiteral("Ctrl+G\tgo to a frame by its number or play time"),
      QStringLiteral("Ctrl+C\tcopy the first-selected frame of the strip"),
      QStringLiteral("Ctrl+V\tinsert the clipboard's picture into the strip"),
      QStringLiteral("Del\tdelete the selected frames of the strip"),
      QStringLiteral("Ctrl+Left\tmove the selected frames one place back"),
      QStringLiteral("Ctrl+Right\tmove the selected frames one place forward"),
      QStringLiteral("Ctrl+Home\tmove the selected frames to the front"),
      QStringLiteral("Ctrl+End\tmove the selected frames to the end"),
  };
}

TCommandLine ParseCommandLine(const QStringList& arguments) {
  const QString program = ProgramName(arguments);
  QCommandLineParser parser;
  // -platform, -style: Qt's single-dash words stay whole words.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
  const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Show the version and exit."));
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
                               QStringLiteral("A video file (or file: URL) to open; after -- every argument is a file."),
                               QStringLiteral("[file]"));

  TCommandLine result;
  QStringList args = arguments;
  if (args.isEmpty()) args << program;
  if (!parser.parse(args)) {
    result.Action = TCommandLine::Refuse;
    result.Text = QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(program, parser.errorText());
    return result;
  }
  if (parser.isSet(help)) {
    QString text = QStringLiteral("Usage: %1 [options] [file]\n"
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
