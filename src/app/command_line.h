#pragma once
// The command line: kinoclip [options] [file]. Read before any window exists, so that
// --help, --version and a refused option need no display.
#include <QString>
#include <QStringList>

struct TCommandLine {
  enum TAction { Run, ShowHelp, ShowVersion, Refuse };
  TAction Action = Run;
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
