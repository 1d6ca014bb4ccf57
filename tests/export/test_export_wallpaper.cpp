// The desktop wallpaper: the file in the documents folder and the commands for each desktop.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/errors.h"
#include "app/folders.h"
#include "export/setwallpaper.h"
#include "support/testenv.h"

namespace {
// Checks which commands each desktop is given for a new background, which file they name, and what
// happens when they fail. SetWallpaperImage writes the frame as a BMP and then has the desktop's
// tool called; SetDesktopWallpaperOn starts at that second step with a given path. Both reach
// programs through one shared runner, which the tests replace to record commands and choose their
// exit codes, 0 meaning success. The last test puts the real runner to work with nothing to find
// on the PATH.
struct TCall {
  QString Program;
  QStringList Args;
};

// Records every command instead of running it; xfconf-query -l answers with `listing`.
struct TRecorder {
  std::vector<TCall> Calls;
  QByteArray Listing;
  // The runner keeps a pointer to this object, so a recorder must stay where it was built for as
  // long as it is installed.
  TRecorder() {
    SetWallpaperCommandRunner([this](const QString& p, const QStringList& a, QByteArray* out) {
      Calls.push_back({p, a});
      // The output pointer may be null when the caller does not want the output.
      if (out) *out = (p == "xfconf-query" && a.contains("-l")) ? Listing : QByteArray();
      return 0;
    });
  }
  // Clears the shared runner whichever recorder installed it, so recorders must not overlap; the
  // tests give each one its own scope.
  ~TRecorder() { SetWallpaperCommandRunner({}); }
};
}  // namespace

TEST(Wallpaper, DesktopFromXdgCurrentDesktop) {
  // The variable may hold several names separated by colons, as in "ubuntu:GNOME"; one known name
  // among them is enough. Unknown and empty values fall to Other.
  const std::pair<const char*, TDesktopKind> cases[] = {
      {"GNOME", TDesktopKind::Gnome},       {"ubuntu:GNOME", TDesktopKind::Gnome}, {"Unity", TDesktopKind::Gnome},
      {"Budgie:GNOME", TDesktopKind::Gnome}, {"KDE", TDesktopKind::Plasma},       {"XFCE", TDesktopKind::Xfce},
      {"X-Cinnamon", TDesktopKind::Cinnamon}, {"MATE", TDesktopKind::Mate},       {"i3", TDesktopKind::Other},
      {"", TDesktopKind::Other},
  };
  for (const auto& [xdg, kind] : cases) EXPECT_EQ(DesktopKindOf(xdg), kind) << xdg;
}

TEST(Wallpaper, GsettingsForEachStyle) {
  // Indexed by the style constant, so the order must be tile, centre, stretch. The inner single
  // quotes are part of the argument, as gsettings reads values in GVariant text form.
  const char* options[] = {"'wallpaper'", "'centered'", "'stretched'"};
  for (int style : {wsTile, wsCenter, wsStretch}) {
    TRecorder rec;
    SetDesktopWallpaperOn(TDesktopKind::Gnome, "/home/u/Documents/AB12CD34EF56.bmp", style);
    const QString schema = "org.gnome.desktop.background";
    const QString uri = "'file:///home/u/Documents/AB12CD34EF56.bmp'";
    ASSERT_EQ(rec.Calls.size(), 3u);
    for (const TCall& c : rec.Calls) EXPECT_EQ(c.Program, "gsettings");
    EXPECT_EQ(rec.Calls[0].Args, QStringList({"set", schema, "picture-uri", uri}));
    // GNOME keeps a separate picture for its dark appearance, so the same URI is set twice.
    EXPECT_EQ(rec.Calls[1].Args, QStringList({"set", schema, "picture-uri-dark", uri}));
    EXPECT_EQ(rec.Calls[2].Args, QStringList({"set", schema, "picture-options", options[style]}));
  }
  {
    TRecorder rec;
    SetDesktopWallpaperOn(TDesktopKind::Mate, "/d/x.bmp", wsStretch);
    ASSERT_EQ(rec.Calls.size(), 2u);
    // MATE takes a plain path where GNOME takes a URI, and has no dark key here: two commands
    // instead of three.
    EXPECT_EQ(rec.Calls[0].Args, QStringList({"set", "org.mate.background", "picture-filename", "'/d/x.bmp'"}));
    EXPECT_EQ(rec.Calls[1].Args, QStringList({"set", "org.mate.background", "picture-options", "'stretched'"}));
  }
  {
    // A quote in the folder stays inside the value.
    TRecorder rec;
    SetDesktopWallpaperOn(TDesktopKind::Mate, "/d/it's/x.bmp", wsTile);
    // In the argument itself the quote is preceded by one backslash; unescaped, it would end the
    // GVariant string after "it".
    EXPECT_EQ(rec.Calls[0].Args.last(), "'/d/it\\'s/x.bmp'");
  }
}

TEST(Wallpaper, PlasmaXfceAndFehForEachStyle) {
  // The three tables give the expected value per desktop, again indexed by style: centre is 6 for
  // Plasma, "1" for XFCE and --bg-center for feh.
  const int fill[] = {3, 6, 0};
  const char* xfceStyle[] = {"2", "1", "3"};
  const char* feh[] = {"--bg-tile", "--bg-center", "--bg-scale"};
  for (int style : {wsTile, wsCenter, wsStretch}) {
    {
      TRecorder rec;
      SetDesktopWallpaperOn(TDesktopKind::Plasma, "/home/u/Documents/\"x\".bmp", style);
      ASSERT_EQ(rec.Calls.size(), 1u);
      EXPECT_EQ(rec.Calls[0].Program, "dbus-send");
      const QStringList& a = rec.Calls[0].Args;
      ASSERT_EQ(a.size(), 6);
      EXPECT_EQ(a.mid(0, 5), QStringList({"--session", "--dest=org.kde.plasmashell", "--type=method_call", "/PlasmaShell",
                                          "org.kde.PlasmaShell.evaluateScript"}));
      EXPECT_TRUE(a[5].startsWith("string:"));
      // The path ends up inside a script string, so its double quotes must arrive as %22, or they
      // would close that string early.
      EXPECT_TRUE(a[5].contains("d.writeConfig(\"Image\", \"file:///home/u/Documents/%22x%22.bmp\");")) << a[5].toStdString();
      EXPECT_TRUE(a[5].contains(QStringLiteral("d.writeConfig(\"FillMode\", %1);").arg(fill[style])));
    }
    {
      TRecorder rec;
      // Two monitors are listed, the second without an image-style entry, plus a property that is
      // no backdrop. Only the last-image lines may count, or the first monitor would be set twice.
      rec.Listing = "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
                    "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n/last-settings-migration-version\n";
      SetDesktopWallpaperOn(TDesktopKind::Xfce, "/d/x.bmp", style);
      // One listing, then picture and style for each of two monitors: 1 + 2 * 2.
      ASSERT_EQ(rec.Calls.size(), 5u);
      EXPECT_EQ(rec.Calls[0].Args, QStringList({"-c", "xfce4-desktop", "-l"}));
      for (int m = 0; m < 2; ++m) {
        const QString base = m == 0 ? "/backdrop/screen0/monitorHDMI-1/workspace0" : "/backdrop/screen0/monitoreDP-1/workspace0";
        // With -n and -t xfconf-query creates a property that does not exist yet, as the second
        // monitor's image-style needs.
        EXPECT_EQ(rec.Calls[1 + 2 * m].Args, QStringList({"-c", "xfce4-desktop", "-p", base + "/last-image", "-n", "-t", "string", "-s", "/d/x.bmp"}));
        EXPECT_EQ(rec.Calls[2 + 2 * m].Args, QStringList({"-c", "xfce4-desktop", "-p", base + "/image-style", "-n", "-t", "int", "-s", xfceStyle[style]}));
      }
    }
    {
      TRecorder rec;
      SetDesktopWallpaperOn(TDesktopKind::Other, "/d/x.bmp", style);
      ASSERT_EQ(rec.Calls.size(), 1u);
      EXPECT_EQ(rec.Calls[0].Program, "feh");
      EXPECT_EQ(rec.Calls[0].Args, QStringList({feh[style], "/d/x.bmp"}));
    }
  }
  // XFCE without any backdrop yet: the first monitor's is created.
  TRecorder rec;
  SetDesktopWallpaperOn(TDesktopKind::Xfce, "/d/x.bmp", wsCenter);
  ASSERT_EQ(rec.Calls.size(), 3u);
  // Args[3] is the property path, after -c, the channel and -p.
  EXPECT_EQ(rec.Calls[1].Args[3], "/backdrop/screen0/monitor0/workspace0/last-image");
}

TEST(Wallpaper, FileInDocumentsThenDesktop) {
  TRecorder rec;
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  QImage frame(33, 17, QImage::Format_RGB888);
  frame.fill(qRgb(1, 2, 3));
  // The same frame is set twice to show that each call writes a file under a new name and leaves
  // the earlier one in place.
  const QString a = SetWallpaperImage(frame, wsCenter);
  const QString b = SetWallpaperImage(frame, wsCenter);
  const QString docs = GetSpecialFolder(CSIDL_PERSONAL);
  EXPECT_TRUE(docs.startsWith(TestHome()));
  EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{12}\\.bmp$").match(QFileInfo(a).fileName()).hasMatch()) << a.toStdString();
  EXPECT_EQ(QFileInfo(a).absolutePath(), docs);
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo::exists(a));
  EXPECT_TRUE(QFileInfo::exists(b));
  QByteArray info;
  ASSERT_EQ(RunProgram("identify", {"-format", "%m %w %h", b}, &info), 0);
  EXPECT_EQ(info, "BMP3 33 17");
  // The last command names the second file.
  ASSERT_EQ(rec.Calls.size(), 6u);
  // Each call issues three commands, so index 3 is the first of the second call, and its Args[3]
  // is the URI.
  EXPECT_EQ(rec.Calls[3].Args[3], "'file://" + b + "'");

  // A file that cannot be written: error, and the desktop is not touched.
  rec.Calls.clear();
  // A regular file stands where a parent folder would be needed, so the path below it cannot be
  // created.
  const QString plain = NewTestDir() + "/plain";
  QFile f(plain);
  f.open(QIODevice::WriteOnly);
  f.close();
  EXPECT_THROW(SetWallpaperImage(frame, wsTile, plain + "/sub"), KcError);
  // No command may run after a failed write, or the desktop would be pointed at a file that does
  // not exist.
  EXPECT_TRUE(rec.Calls.empty());
}

// The desktop's tool is missing or refuses: feh is tried; when nothing works, one sentence
// says so, names the file and what would help.
TEST(Wallpaper, FehAfterTheDesktopsToolAndASentenceWhenNothingWorks) {
  {
    std::vector<QString> programs;
    SetWallpaperCommandRunner([&](const QString& p, const QStringList&, QByteArray*) {
      programs.push_back(p);
      return p == "feh" ? 0 : -1;  // gsettings cannot be started
    });
    EXPECT_TRUE(SetDesktopWallpaperOn(TDesktopKind::Gnome, "/d/x.bmp", wsCenter));
    // gsettings appears once: after its first failure the remaining keys are not tried and feh
    // comes next.
    EXPECT_EQ(programs, std::vector<QString>({"gsettings", "feh"}));
    SetWallpaperCommandRunner({});
  }
  {
    TRecorder rec;  // every tool answers
    EXPECT_TRUE(SetDesktopWallpaperOn(TDesktopKind::Xfce, "/d/x.bmp", wsCenter));
    for (const TCall& c : rec.Calls) EXPECT_EQ(c.Program, "xfconf-query");
  }

  // The real runner on a PATH without any of the tools, on a desktop of neither kind.
  const QByteArray path = qgetenv("PATH"), desktop = qgetenv("XDG_CURRENT_DESKTOP");
  const QString empty = NewTestDir("nopath");
  // The folder is empty, so neither the desktop's own tool nor feh can be started.
  qputenv("PATH", QFile::encodeName(empty));
  QImage frame(20, 10, QImage::Format_RGB888);
  frame.fill(Qt::gray);
  for (const char* xdg : {"i3", "GNOME", "KDE", "XFCE"}) {
    qputenv("XDG_CURRENT_DESKTOP", xdg);
    // A fresh folder for each desktop lets the file count below be exactly one.
    const QString folder = NewTestDir("wp");
    // The exception is caught by hand because its text has to be compared with the file name,
    // which is known only after the call.
    try {
      SetWallpaperImage(frame, wsStretch, folder);
      ADD_FAILURE() << xdg << ": no error";
    } catch (const KcError& e) {
      const QStringList files = QDir(folder).entryList(QDir::Files);
      ASSERT_EQ(files.size(), 1) << xdg;  // the picture stays where the sentence says
      EXPECT_EQ(e.Text, NoWallpaperMethodMessage(folder + "/" + files[0])) << xdg;
      EXPECT_TRUE(e.Text.endsWith("; installing feh would help.")) << e.Text.toStdString();
    }
  }
  // PATH is put back because programs such as identify are started by bare name.
  qputenv("PATH", path);
  qputenv("XDG_CURRENT_DESKTOP", desktop);
}
