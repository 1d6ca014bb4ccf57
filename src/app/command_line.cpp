/*
 * Turns the program's arguments into one TCommandLine that says what to do and with which files
 * and settings. Nothing is printed and the process is not ended here: help, version and refusal
 * texts are put into the result for the caller to output. The arguments go through Qt's parser
 * first, then the modes are tested in a fixed order (help, version, scenes, contact sheet, plain
 * run), and the first that applies returns. The key list is built separately as tab-joined
 * entries, which the help text splits again into columns.
 */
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

// The last path component of the first argument, so "/usr/bin/kinoclip" gives "kinoclip". The
// fixed name stands in when the list is empty or that component is, as messages and the usage line
// need some name.
QString ProgramName(const QStringList& arguments) {
  const QString name = arguments.isEmpty() ? QString() : QFileInfo(arguments.first()).fileName();
  return name.isEmpty() ? QStringLiteral("kinoclip") : name;
}

}  // namespace

// The macro must expand to a string literal, since it is joined to the text at compile time. There
// is no newline at the end; ParseCommandLine adds one for --version.
QString VersionLine() { return QStringLiteral("Kinoclip " KC_VERSION_TEXT); }

// Each key must be Latin-1 and contain no tab, because the first tab is where ParseCommandLine
// cuts an entry in two.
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
  // The table holds only the marked source texts; the lookup happens here on each call, so the
  // language is that of the translators installed at that moment.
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
  // These options carry no description because the parser's own help text is never requested. A
  // new option therefore has to be added by hand to the usage text below as well.
  const QCommandLineOption scenes(QStringLiteral("scenes"));
  const QCommandLineOption sheet(QStringLiteral("contact-sheet"), QString(), QStringLiteral("OUT"));
  const QCommandLineOption columns(QStringLiteral("columns"), QString(), QStringLiteral("C"));
  const QCommandLineOption rows(QStringLiteral("rows"), QString(), QStringLiteral("R"));
  const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("W"));
  const QCommandLineOption label(QStringLiteral("label"));
  const QCommandLineOption byShots(QStringLiteral("by-shots"));
  for (const QCommandLineOption& o : {scenes, sheet, columns, rows, width, label, byShots}) parser.addOption(o);
  // Registered so that parse() does not refuse them as unknown. The value name makes the parser
  // take the next word with the option: in "-platform offscreen a.mp4" only a.mp4 is left as a
  // file.
  for (const char* name : kQtValueOptions) {
    QCommandLineOption o(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  // Without a value name the next word stays a file, as in "-sync a.mp4".
  for (const char* name : kQtFlagOptions) {
    QCommandLineOption o(QString::fromLatin1(name));
    o.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(o);
  }
  // This only describes the argument; parse() does not check how many files are given, so the
  // scenes and contact-sheet branches check their own counts.
  parser.addPositionalArgument(QStringLiteral("file"),
                               QCoreApplication::translate("CommandLine", "A video file (or file: URL) to open; after -- every argument is a file."),
                               QStringLiteral("[file]"));

  TCommandLine result;
  QStringList args = arguments;
  // The parser skips the first entry as the program's name and expects it to be there.
  if (args.isEmpty()) args << program;
  // parse() only reports a failure, where process() would print a message and end the program
  // itself. It comes before the help test, so an unknown option is refused even beside --help.
  if (!parser.parse(args)) {
    result.Action = TCommandLine::Refuse;
    result.Text = QCoreApplication::translate("CommandLine", "%1: %2 Try '%1 --help'.\n").arg(program, parser.errorText());
    return result;
  }
  // Tested before the options are checked against each other, so "--help --rows 0" still shows the
  // help.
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
                                  "Without a window (no display needed):\n"
                                  "  --scenes FILE  Print the play time of the first frame of every shot,\n"
                                  "                 one a line (mm:ss.zzz, h:mm:ss.zzz past an hour), the\n"
                                  "                 first frame first. Exit 0, or 1 when FILE cannot be read.\n"
                                  "  --contact-sheet OUT FILE...  A contact sheet of each video, of frames\n"
                                  "                 spread evenly over it. OUT is the file for one video, a\n"
                                  "                 folder for several (each sheet named after its video);\n"
                                  "                 its extension (.jpg, .png, .bmp) gives the format. A line\n"
                                  "                 per video on standard error; exit 0 when every sheet was\n"
                                  "                 written, 1 when one failed (the others are still made).\n"
                                  "  --columns C    Columns of the sheet (4).\n"
                                  "  --rows R       Rows of the sheet (4; with --by-shots as many as needed).\n"
                                  "  --width W      Width of the sheet in pixels (600).\n"
                                  "  --label        The video's name above the frames, the play time under each.\n"
                                  "  --by-shots     The first frame of every shot instead of frames spread evenly.\n\n"
                                  "Keys of the main window:\n")
                       .arg(program);
    for (const QString& entry : MainWindowKeys()) {
      const QString key = entry.section(QLatin1Char('\t'), 0, 0);
      // The negative width pads on the right to 12 characters, so "F1" gets ten spaces and the
      // descriptions line up. A key longer than that would push its description out of line.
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
  // Fills in the shared result and returns a copy, so a check can refuse in one statement. Fields
  // set before the refusal keep their values; only Action and Text count then.
  const auto refuse = [&](const QString& why) {
    result.Action = TCommandLine::Refuse;
    result.Text = QStringLiteral("%1: %2 Try '%1 --help'.\n").arg(program, why);
    return result;
  };
  // Gathered once because these options are refused both with --scenes and when no mode is given.
  const bool sheetOptions = parser.isSet(columns) || parser.isSet(rows) || parser.isSet(width) ||
                            parser.isSet(label) || parser.isSet(byShots);
  if (parser.isSet(scenes) && parser.isSet(sheet)) return refuse(QStringLiteral("--scenes and --contact-sheet cannot be given together."));
  if (parser.isSet(scenes)) {
    if (sheetOptions) return refuse(QStringLiteral("The contact-sheet options need --contact-sheet."));
    if (files.size() != 1) return refuse(QStringLiteral("--scenes takes exactly one video file."));
    result.Action = TCommandLine::Scenes;
    result.Files = files;
    return result;
  }
  if (parser.isSet(sheet)) {
    // OUT is the option's value, not a file: in "--contact-sheet a.mp4" the video is taken as OUT
    // and no file remains, which ends here.
    if (files.isEmpty()) return refuse(QStringLiteral("--contact-sheet needs at least one video file after OUT."));
    result.SheetOut = parser.value(sheet);
    if (result.SheetOut.isEmpty()) return refuse(QStringLiteral("--contact-sheet needs the sheet's file or folder."));
    // Ties each numeric option to the field it fills and its upper limit, so that one loop checks
    // them all. Options not given are skipped and leave their field at -1.
    struct TNumber {
      const QCommandLineOption* Option;
      int* Value;
      int Max;
    } numbers[] = {{&columns, &result.Columns, 1000}, {&rows, &result.Rows, 1000}, {&width, &result.Width, 32767}};
    for (const TNumber& n : numbers) {
      if (!parser.isSet(*n.Option)) continue;
      bool ok = false;
      const int v = parser.value(*n.Option).toInt(&ok);
      // toInt clears ok for text such as "4.5" or a number too large for an int; the range test
      // then catches the rest, so --rows accepts 1 and 1000 but refuses 0 and 1001.
      if (!ok || v < 1 || v > n.Max)
        return refuse(QStringLiteral("--%1 takes a whole number from 1 to %2.").arg(n.Option->names().first()).arg(n.Max));
      *n.Value = v;
    }
    result.Label = parser.isSet(label);
    result.ByShots = parser.isSet(byShots);
    result.Action = TCommandLine::ContactSheet;
    result.Files = files;
    return result;
  }
  if (sheetOptions) return refuse(QStringLiteral("The contact-sheet options need --contact-sheet."));
  if (!files.isEmpty()) {
    result.File = files.first();
    if (result.File.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) result.File = QUrl(result.File).toLocalFile();
  }
  // Action still has its initial value, Run, and File is empty when no video was named.
  return result;
}
