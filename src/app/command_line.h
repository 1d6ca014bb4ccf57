#pragma once
// The command line: kinoclip [options] [file]. Read before any window exists, so that
// --help, --version and a refused option need no display.
#include <QString>
#include <QStringList>

struct TCommandLine {
  enum TAction { Run, ShowHelp, ShowVersion, Refuse, Scenes, ContactSheet };
  TAction Action = Run;
  // Scenes: Files holds the one video. ContactSheet: the videos, SheetOut where the sheets
  // go, and the sheet's settings (-1: not given).
  QStringList Files;
  QString SheetOut;
  int Columns = -1, Rows = -1, Width = -1;
  bool Label = false, ByShots = false;
  // Run: the video to open (a local path; a file: URL is converted), or empty.
  QString File;
  // ShowHelp, ShowVersion: the text for standard output (ends with a newline).
  // Refuse: the one-line message for standard error (ends with a newline).
  QString Text;
};

// The exit status of a refused command line, as usual for a usage error.
constexpr int kUsageExitStatus = 2;

// arguments as main() receives them, the program name first.
TCommandLine ParseCommandLine(const QStringList& arguments);
// "Kinoclip 3.2"
QString VersionLine();
// The keys of the main window, one "key<TAB>what it does" entry each, as --help lists them.
QStringList MainWindowKeys();
