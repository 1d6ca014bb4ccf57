// The application itself, started with an empty home: it creates its data folder and
// writes the default settings file when it ends in an orderly way.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <csignal>

#include "app/kcp_common.h"
#include "app/keys.h"
#include "support/fault_fixtures.h"
#include "app/command_line.h"
#include "support/testenv.h"

namespace {
// Waits until the process catches SIGTERM (its termination handler is installed; the
// signal is then handled in order once the message loop runs).
bool WaitForTerminationHandler(qint64 pid) {
  bool gone = false;
  const bool caught = WaitFor([&] {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    gone = !status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1) return true;
    return gone;
  });
  return caught && !gone;
}
}  // namespace

TEST(Startup, EmptyHomeGetsDataFolderAndDefaultSettingsFile) {
  const QString home = NewTestDir("home");
  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", {});
  ASSERT_TRUE(app.waitForStarted(30000));
  const QString data = home + "/.local/share/Morvane/kcp";
  EXPECT_TRUE(WaitFor([&] { return QFileInfo(data).isDir(); }));
  EXPECT_FALSE(QFile::exists(data + "/kcp.dat")) << "nothing is written before the end";
  ASSERT_TRUE(WaitForTerminationHandler(app.processId()));
  ::kill(pid_t(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  EXPECT_EQ(QFileInfo(data + "/kcp.dat").size(), 96);
  // No media library is loaded or extracted at start-up.
  EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList({"kcp.dat"}));
}

// The application closed on a full disk keeps the settings file it had, byte for byte,
// and still ends (its message box is closed as the session closes it).
TEST(Startup, ClosedOnAFullDiskKeepsTheOldSettingsFile) {
  const QString home = NewTestDir("home");
  TSmallFileSystem fs(256 * 1024, home + "/.local/share");
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  const QString data = home + "/.local/share/Morvane/kcp";
  ASSERT_TRUE(QDir().mkpath(data));
  // A settings file of an earlier run with all four values set (written by the library).
  {
    TSettings s(data + "/kcp.dat", SettingsFileKey());
    s.GrabInterval = 500;
    s.AddTimeWatermark = true;
    s.OpenVideoFilePath = home;
    s.SaveGIFFilePath = home;
  }
  QFile f(data + "/kcp.dat");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray old = f.readAll();
  f.close();
  ASSERT_GT(old.size(), 96);
  fs.Fill();

  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", {});
  ASSERT_TRUE(app.waitForStarted(30000));
  ASSERT_TRUE(WaitForTerminationHandler(app.processId()));
  // The first SIGTERM closes the window; the settings write fails and its error box is
  // shown; a later SIGTERM closes that box as the ending session would.
  bool ended = false;
  for (int i = 0; i < 60 && !ended; ++i) {
    ::kill(pid_t(app.processId()), SIGTERM);
    ended = app.waitForFinished(1000);
  }
  if (!ended) {
    app.kill();
    app.waitForFinished(10000);
  }
  ASSERT_TRUE(ended) << "the application did not end";
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), old);
  EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList({"kcp.dat"}));
}

// A run killed while it wrote kcp.dat, and an earlier version killed while it locked
// preferences.ini: the next start takes their leftovers away, but nothing that a running
// instance may still own (a young file, or one whose lock is held).
TEST(Startup, LeftoversOfRunsCutShortGoAtStart) {
  const QString home = NewTestDir("home");
  const QString data = home + "/.local/share/Morvane/kcp";
  ASSERT_TRUE(QDir().mkpath(data));
  const auto leftovers = [&] { return QDir(data).entryList({".*.new-*"}, QDir::Files | QDir::Hidden); };
  {
    TFaultChild killed(TFaultChild::Write, data + "/kcp.dat", 2 << 20);
    ASSERT_TRUE(killed.Ready()) << killed.Why().toStdString();
    killed.Kill();
  }
  ASSERT_EQ(leftovers().size(), 1);
  const QString old = leftovers()[0];
  ASSERT_TRUE(SetFileAge(data + "/" + old, 24 * 3600));
  WriteWholeFile(data + "/preferences.ini.lock", "");
  ASSERT_TRUE(SetFileAge(data + "/preferences.ini.lock", 24 * 3600));
  {
    TFaultChild killed(TFaultChild::Write, data + "/libavcodec.so.59", 1000);  // a moment ago
    ASSERT_TRUE(killed.Ready()) << killed.Why().toStdString();
    killed.Kill();
  }
  TFaultChild running(TFaultChild::Write, data + "/preferences.ini", 1000);  // another instance
  ASSERT_TRUE(running.Ready()) << running.Why().toStdString();
  QStringList kept = leftovers();
  kept.removeOne(old);
  ASSERT_EQ(kept.size(), 2);
  for (const QString& n : kept) {
    if (n.startsWith(".preferences")) {
      ASSERT_TRUE(SetFileAge(data + "/" + n, 24 * 3600));
    }
  }

  QProcess app;
  app.setProcessEnvironment(HomeEnvironment(home));
  app.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", {});
  ASSERT_TRUE(app.waitForStarted(30000));
  ASSERT_TRUE(WaitForTerminationHandler(app.processId()));
  ::kill(pid_t(app.processId()), SIGTERM);
  ASSERT_TRUE(app.waitForFinished(60000));
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << app.readAllStandardError().constData();
  EXPECT_EQ(leftovers(), kept);
  EXPECT_FALSE(QFileInfo::exists(data + "/preferences.ini.lock"));
  EXPECT_EQ(QFileInfo(data + "/kcp.dat").size(), 96);
}

// ---- the command line -----------------------------------------------------------------

namespace {
struct TRun {
  int Status = -1;
  QByteArray Out, Err;
};

// The executable with a fresh home and no display at all, in the language of locale.
TRun RunWithoutDisplay(const QStringList& args, const QString& home, const QString& locale = "C.UTF-8") {
  QProcessEnvironment env = HomeEnvironment(home);
  env.insert("LC_ALL", locale);
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(v);
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QString(KC_BINARY_DIR) + "/src/startup/kinoclip", args);
  TRun r;
  if (!p.waitForStarted(30000) || !p.waitForFinished(60000)) return r;
  r.Out = p.readAllStandardOutput();
  r.Err = p.readAllStandardError();
  r.Status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return r;
}
}  // namespace

TEST(CommandLine, HelpAndVersionNeedNoDisplayAndWriteNothing) {
  for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"clip.mp4", "--help"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const QString home = NewTestDir("help");
    const TRun r = RunWithoutDisplay(args, home);
    EXPECT_EQ(r.Status, 0) << r.Err.constData();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.constData();
    const QString help = QString::fromLocal8Bit(r.Out);
    EXPECT_TRUE(help.startsWith("Usage: kinoclip [options] [file]\n")) << r.Out.constData();
    for (const char* option : {"-h, --help", "-v, --version", "--  ", "file "}) EXPECT_TRUE(help.contains(option)) << option;
    // One line per key of the main window: the key, then what it does.
    for (const QString& entry : MainWindowKeys()) {
      const QRegularExpression line("\n  " + QRegularExpression::escape(entry.section('\t', 0, 0)) + " +" +
                                    QRegularExpression::escape(entry.section('\t', 1)) + "\n");
      EXPECT_TRUE(line.match(help).hasMatch()) << entry.toStdString();
    }
    EXPECT_TRUE(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty()) << "nothing is written";
  }
  for (const QStringList& args : {QStringList{"--version"}, QStringList{"-v"}}) {
    const TRun r = RunWithoutDisplay(args, NewTestDir("version"));
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "Kinoclip 3.2\n");
    EXPECT_TRUE(r.Err.isEmpty());
  }
}

TEST(CommandLine, UnknownOptionIsRefusedInOneLineWithStatus2) {
  const struct {
    QStringList Args;
    const char* Names;
  } cases[] = {
      {{"--frobnicate"}, "frobnicate"},
      {{"-x", "clip.mp4"}, "x"},
      {{"clip.mp4", "--fullscreen"}, "fullscreen"},
      {{"--help=yes"}, "help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const QString home = NewTestDir("refused");
    const TRun r = RunWithoutDisplay(c.Args, home);
    EXPECT_EQ(r.Status, 2);
    EXPECT_TRUE(r.Out.isEmpty());
    EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.constData();
    EXPECT_TRUE(r.Err.endsWith('\n'));
    EXPECT_TRUE(r.Err.startsWith("kinoclip: ")) << r.Err.constData();
    EXPECT_TRUE(r.Err.contains(c.Names)) << r.Err.constData();
    EXPECT_TRUE(QDir(home).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  }
  // Without a refused option and without a display: the old message, status 1.
  const TRun r = RunWithoutDisplay({"clip.mp4"}, NewTestDir("nodisplay"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(r.Err.contains("needs a graphical desktop"));
}

// In German (the translation beside the executable): the help, a refused option (Qt's own
// sentence in German too) and the missing display. A language without a translation
// gets the English texts, and nothing on standard error.
TEST(CommandLine, TextsInTheUsersLanguage) {
  TRun r = RunWithoutDisplay({"--help"}, NewTestDir("help-de"), "de_DE.UTF-8");
  EXPECT_EQ(r.Status, 0);
  EXPECT_TRUE(r.Err.isEmpty()) << r.Err.constData();
  const QString help = QString::fromUtf8(r.Out);
  EXPECT_TRUE(help.startsWith("Aufruf: kinoclip [Optionen] [Datei]\n")) << r.Out.constData();
  EXPECT_TRUE(help.contains("\nTasten des Hauptfensters:\n"));
  EXPECT_TRUE(help.contains(QRegularExpression("\n  Ctrl\\+O +ein Video öffnen\n"))) << r.Out.constData();

  r = RunWithoutDisplay({"--frobnicate"}, NewTestDir("refused-de"), "de_DE.UTF-8");
  EXPECT_EQ(r.Status, 2);
  EXPECT_EQ(r.Err.count('\n'), 1) << r.Err.constData();
  EXPECT_TRUE(r.Err.startsWith("kinoclip: ")) << r.Err.constData();
  EXPECT_TRUE(QString::fromUtf8(r.Err).contains("Siehe „kinoclip --help“")) << r.Err.constData();
  EXPECT_FALSE(r.Err.contains("Unknown option")) << r.Err.constData();

  r = RunWithoutDisplay({"clip.mp4"}, NewTestDir("nodisplay-de"), "de_DE.UTF-8");
  EXPECT_EQ(r.Status, 1);
  EXPECT_TRUE(QString::fromUtf8(r.Err).contains("braucht eine grafische Arbeitsumgebung")) << r.Err.constData();

  for (const char* locale : {"fr_FR.UTF-8", "C"}) {
    r = RunWithoutDisplay({"--help"}, NewTestDir("help-other"), locale);
    EXPECT_EQ(r.Status, 0) << locale;
    EXPECT_TRUE(r.Err.isEmpty()) << locale << ": " << r.Err.constData();
    EXPECT_TRUE(r.Out.startsWith("Usage: kinoclip [options] [file]\n")) << locale << ": " << r.Out.constData();
  }
}

TEST(CommandLine, FileArgument) {
  const struct {
    QStringList Args;
    TCommandLine::TAction Action;
    QString File;
  } cases[] = {
      {{"kinoclip"}, TCommandLine::Run, ""},
      {{"kinoclip", ""}, TCommandLine::Run, ""},
      {{"kinoclip", "clip.mp4"}, TCommandLine::Run, "clip.mp4"},
      {{"kinoclip", "/videos/a b.mkv", "second.mp4"}, TCommandLine::Run, "/videos/a b.mkv"},
      {{"kinoclip", "file:///videos/a%20b.mkv"}, TCommandLine::Run, "/videos/a b.mkv"},
      {{"kinoclip", "FILE:///videos/x.avi"}, TCommandLine::Run, "/videos/x.avi"},
      {{"kinoclip", "--", "-dash.mp4"}, TCommandLine::Run, "-dash.mp4"},
      {{"kinoclip", "--", "--help"}, TCommandLine::Run, "--help"},
      {{"kinoclip", "-platform", "offscreen", "clip.mp4"}, TCommandLine::Run, "clip.mp4"},
      {{"kinoclip", "-style", "Fusion", "-reverse", "clip.mp4"}, TCommandLine::Run, "clip.mp4"},
      {{"kinoclip", "-platform"}, TCommandLine::Refuse, ""},
      {{"kinoclip", "--bogus", "clip.mp4"}, TCommandLine::Refuse, ""},
      {{"kinoclip", "clip.mp4", "--version"}, TCommandLine::ShowVersion, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Args.join(' ').toStdString());
    const TCommandLine cl = ParseCommandLine(c.Args);
    EXPECT_EQ(cl.Action, c.Action);
    EXPECT_EQ(cl.File, c.File);
  }
  EXPECT_EQ(ParseCommandLine({"/usr/bin/kinoclip", "-q"}).Text, "kinoclip: Unknown option 'q'. Try 'kinoclip --help'.\n");
}
