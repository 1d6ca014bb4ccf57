// `cmake --install` into a fresh prefix: the executable, the desktop entries (valid, opening
// every video type of the open dialog's filter, never the default over a player), the
// icons, the manual page (in step with --help) and the documents.
#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_info.h"
#include "support/testenv.h"

namespace {
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The value of a key in the [Desktop Entry] group.
QString EntryValue(const QString& text, const QString& key) {
  for (const QString& line : text.split('\n'))
    if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
  return {};
}

// The extensions of "All Supported Video Files" in the open dialog.
const char* const kVideoExtensions[] = {"3gp", "asf", "avi", "avm", "avs", "dat", "flv", "mkv", "mov", "mp4",
                                        "mpeg", "mpg", "nsv", "ogm", "rm", "rmvb", "tp", "ts", "vob", "wmv"};

// The entry that offers Kinoclip in "Open With" for video files (the menu entry lists no type).
const QString kOpenWithEntry = QStringLiteral("zz-kinoclip-open-with.desktop");

class Install : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new QString(NewTestDir("prefix"));
    // An install writes build/install_manifest.txt; keep the user's own one.
    const QString manifest = QString(KC_BINARY_DIR) + "/install_manifest.txt";
    const bool hadManifest = QFile::exists(manifest);
    const QByteArray saved = ReadAll(manifest);
    QByteArray out, err;
    rc_ = RunProgram(KC_CMAKE, {"--install", KC_BINARY_DIR, "--prefix", *prefix_}, &out, &err);
    log_ = new QByteArray(out + err);
    if (hadManifest) {
      QFile f(manifest);
      if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(saved);
    } else {
      QFile::remove(manifest);
    }
  }
  static void TearDownTestSuite() {
    delete prefix_;
    delete log_;
  }
  static QString* prefix_;
  static QByteArray* log_;
  static int rc_;
};
QString* Install::prefix_ = nullptr;
QByteArray* Install::log_ = nullptr;
int Install::rc_ = -1;
}  // namespace

TEST_F(Install, PutsEveryFileInItsPlace) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString p = *prefix_;
  const QFileInfo exe(p + "/bin/kinoclip");
  EXPECT_TRUE(exe.isFile() && exe.isExecutable());
  EXPECT_EQ(exe.size(), QFileInfo(QString(KC_BINARY_DIR) + "/src/startup/kinoclip").size());
  EXPECT_TRUE(QFileInfo(p + "/share/applications/kinoclip.desktop").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/applications/" + kOpenWithEntry).isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/icons/hicolor/scalable/apps/kinoclip.svg").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/doc/kinoclip/README.md").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/doc/kinoclip/copyright").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/doc/kinoclip/changelog.gz").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/man/man1/kinoclip.1.gz").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/metainfo/org.kinoclip.Kinoclip.metainfo.xml").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/kinoclip/translations/kinoclip_de.qm").isFile());
}

// The installed program finds its translations below its prefix.
TEST_F(Install, SpeaksTheUsersLanguage) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  QProcess p;
  QProcessEnvironment env = HomeEnvironment(NewTestDir("install-de"));
  env.insert("LC_ALL", "de_DE.UTF-8");
  p.setProcessEnvironment(env);
  p.start(*prefix_ + "/bin/kinoclip", {"--help"});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().startsWith("Aufruf: kinoclip [Optionen] [Datei]\n"));
}

TEST_F(Install, DesktopEntryIsValidAndNamesTheApplication) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString desktop = *prefix_ + "/share/applications/kinoclip.desktop";
  for (const QString& entry : {desktop, *prefix_ + "/share/applications/" + kOpenWithEntry}) {
    QByteArray out, err;
    EXPECT_EQ(RunProgram("desktop-file-validate", {entry}, &out, &err), 0) << out.constData() << err.constData();
    // Hints are allowed (the three main categories are wanted); errors and warnings are not.
    EXPECT_FALSE((out + err).contains("error:")) << out.constData() << err.constData();
    EXPECT_FALSE((out + err).contains("warning:")) << out.constData() << err.constData();
  }

  const QString text = QString::fromUtf8(ReadAll(desktop));
  EXPECT_EQ(EntryValue(text, "MimeType"), "") << "the menu entry would sort before the players' entries";
  EXPECT_EQ(EntryValue(text, "Name"), "Kinoclip");
  EXPECT_EQ(EntryValue(text, "Categories"), "AudioVideo;Video;Graphics;");
  EXPECT_EQ(EntryValue(text, "Exec"), "kinoclip %f");
  EXPECT_EQ(EntryValue(text, "Icon"), "kinoclip");
}

TEST_F(Install, DesktopEntryOpensEveryKnownTypeOfTheVideoFilter) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString text = QString::fromUtf8(ReadAll(*prefix_ + "/share/applications/" + kOpenWithEntry));
  const QStringList listed = EntryValue(text, "MimeType").split(';', Qt::SkipEmptyParts);
  const QSet<QString> types(listed.begin(), listed.end());
  // The system's own glob table names the types of the extensions; an extension it does
  // not know (e.g. .avs, .dat) has no type to list.
  const QString globs = QString::fromUtf8(ReadAll("/usr/share/mime/globs2"));
  if (globs.isEmpty()) GTEST_SKIP() << "no shared MIME database";
  int known = 0;
  for (const char* ext : kVideoExtensions) {
    QStringList candidates;
    for (const QString& line : globs.split('\n')) {
      const QStringList f = line.split(':');  // weight:type:glob[:flags]
      if (f.size() >= 3 && f[2].compare(QString("*.") + ext, Qt::CaseInsensitive) == 0) candidates << f[1];
    }
    candidates.removeAll("text/vnd.trolltech.linguist");  // .ts is also Qt's translation source
    if (candidates.isEmpty()) continue;
    ++known;
    bool covered = false;
    for (const QString& c : candidates) covered = covered || types.contains(c);
    EXPECT_TRUE(covered) << "." << ext << " (" << candidates.join(",").toStdString() << ") is not in MimeType";
  }
  EXPECT_GE(known, 12);
}

TEST_F(Install, IconsAreTheScalableSvgAndAPngOfEverySize) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  QDomDocument doc;
  ASSERT_TRUE(bool(doc.setContent(ReadAll(*prefix_ + "/share/icons/hicolor/scalable/apps/kinoclip.svg"))));
  EXPECT_EQ(doc.documentElement().tagName(), "svg");
  EXPECT_FALSE(doc.documentElement().attribute("viewBox").isEmpty());
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const QString png = *prefix_ + QString("/share/icons/hicolor/%1x%1/apps/kinoclip.png").arg(size);
    QImage icon;
    ASSERT_TRUE(icon.load(png, "PNG")) << png.toStdString();
    EXPECT_EQ(icon.size(), QSize(size, size)) << png.toStdString();
    // Drawn, not blank: the middle is opaque and not every pixel has the same colour.
    const QImage argb = icon.convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(argb.pixel(size / 2, size / 2)), 255) << size;
    QSet<QRgb> colours;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) colours.insert(argb.pixel(x, y));
    EXPECT_GE(colours.size(), 3) << size;
  }
}

// Desktops that find no default for a type in any mimeapps.list (xdg-mime, GLib and so
// GNOME, Xfce, Cinnamon, MATE) take the first entry listing it in mimeinfo.cache, which
// update-desktop-database sorts by name. With the installed entries beside each of these
// players (stand-ins with the players' own entry names), the player stays the default,
// and Kinoclip is still offered for the type ("Open With").
TEST_F(Install, NeverTheDefaultOverAnInstalledVideoPlayer) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  QByteArray out, err;
  if (RunProgram("xdg-mime", {"--version"}, &out) != 0) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
  const char* const players[] = {"mpv.desktop", "vlc.desktop", "smplayer.desktop", "org.gnome.Totem.desktop",
                                 "org.xfce.Parole.desktop", "io.github.celluloid_player.Celluloid.desktop",
                                 "org.kde.haruna.desktop"};
  const QString home = NewTestDir("xdg-home");
  for (const char* player : players) {
    SCOPED_TRACE(player);
    const QString data = NewTestDir("xdg-data");
    const QString apps = data + "/applications";
    ASSERT_TRUE(QDir().mkpath(apps));
    for (const QString& entry : QDir(*prefix_ + "/share/applications").entryList({"*.desktop"}))
      ASSERT_TRUE(QFile::copy(*prefix_ + "/share/applications/" + entry, apps + "/" + entry));
    WriteWholeFile(apps + "/" + player,
                   "[Desktop Entry]\nType=Application\nName=Player\nExec=true %U\n"
                   "MimeType=video/mp4;video/x-matroska;video/x-msvideo;\n");
    ASSERT_EQ(RunProgram("update-desktop-database", {apps}, &out, &err), 0) << err.constData();
    const QStringList env = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data", "XDG_CONFIG_HOME=" + home + "/config",
                             "XDG_CONFIG_DIRS=" + home + "/etc", "XDG_DATA_DIRS=" + data,
                             "PATH=" + *prefix_ + "/bin:" + qEnvironmentVariable("PATH")};
    const QStringList clean = {"-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "KDE_FULL_SESSION",
                               "-u", "GNOME_DESKTOP_SESSION_ID", "-u", "XDG_MENU_PREFIX"};
    for (const char* type : {"video/mp4", "video/x-matroska", "video/x-msvideo"}) {
      ASSERT_EQ(RunProgram("env", clean + env + QStringList{"xdg-mime", "query", "default", type}, &out, &err), 0)
          << err.constData();
      EXPECT_EQ(QString::fromUtf8(out.trimmed()), QString(player)) << type;
    }
    if (RunProgram("gio", {"help"}, &out) == 0) {
      ASSERT_EQ(RunProgram("env", clean + env + QStringList{"gio", "mime", "video/mp4"}, &out, &err), 0) << err.constData();
      const QString text = QString::fromUtf8(out);
      EXPECT_TRUE(text.startsWith(QString("Default application for “video/mp4”: %1").arg(player)) ||
                  text.startsWith(QString("Default application for \"video/mp4\": %1").arg(player)))
          << text.toStdString();
      EXPECT_TRUE(text.section("Recommended applications:", 1).contains(kOpenWithEntry)) << text.toStdString();
    }
  }
}

// The manual page is made from kinoclip --help at build time: every option, argument and
// key of the help is there, under its heading; the page renders without a warning; and
// its FILES name the data folder and both settings files.
TEST_F(Install, ManualPageHasEverythingHelpLists) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  QByteArray help, err;
  ASSERT_EQ(RunProgram(*prefix_ + "/bin/kinoclip", {"--help"}, &help, &err), 0) << err.constData();
  const QString page = *prefix_ + "/share/man/man1/kinoclip.1.gz";
  QByteArray rendered;
  ASSERT_EQ(RunProgram("env", {"MANWIDTH=400", "man", "--warnings", "-E", "ascii", "-l", page}, &rendered, &err), 0)
      << err.constData();
  EXPECT_EQ(err, QByteArray()) << "groff warns about the manual page";
  const auto simplified = [](QString t) { return t.replace(QRegularExpression("\\s+"), " ").trimmed(); };
  const QString text = simplified(QString::fromUtf8(rendered));
  const auto has = [&](const QString& what) { return text.contains(simplified(what)); };
  QString heading;
  int entries = 0;
  for (const QString& line : QString::fromUtf8(help).split('\n')) {
    static const QRegularExpression headingLine("^([A-Za-z][^:]*):$");
    if (line.startsWith("Usage: ")) {
      EXPECT_TRUE(has(line.mid(7))) << "the usage line \"" << line.toStdString() << "\" is not the page's SYNOPSIS";
    } else if (const auto h = headingLine.match(line); h.hasMatch()) {
      heading = h.captured(1);
      EXPECT_TRUE(has(heading.toUpper())) << "no section " << heading.toUpper().toStdString() << " in the manual page";
    } else if (!heading.isEmpty() && line.startsWith("  ")) {
      ++entries;
      EXPECT_TRUE(has(line))
          << "kinoclip --help lists \"" << line.trimmed().toStdString() << "\" under \"" << heading.toStdString()
          << "\" and the manual page does not: the page is made from --help by cmake/ManPage.cmake; rebuild, and "
             "write the entry as \"  TERM  text\" (an option's names, two spaces, its text).";
    }
  }
  EXPECT_GE(entries, 10);
  for (const char* file : {"Morvane/kcp/", "kcp.dat", "preferences.ini"}) EXPECT_TRUE(text.contains(file)) << file;
  EXPECT_TRUE(text.contains("FILES"));
}

// The AppStream data: valid for appstreamcli, named after the support address's domain,
// launching the installed desktop entry.
TEST_F(Install, AppStreamDataIsValidAndLaunchesTheDesktopEntry) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString domain = SupportEmail().section('@', 1);
  QStringList reversed = domain.split('.');
  std::reverse(reversed.begin(), reversed.end());
  const QString id = reversed.join('.') + ".Kinoclip";
  EXPECT_EQ(id, "org.kinoclip.Kinoclip");
  const QString file = *prefix_ + "/share/metainfo/" + id + ".metainfo.xml";
  ASSERT_TRUE(QFileInfo(file).isFile());
  QByteArray out, err;
  EXPECT_EQ(RunProgram("appstreamcli", {"validate", "--no-net", file}, &out, &err), 0) << out.constData() << err.constData();
  // The whole tree: the entry named by <launchable> and its icon are found.
  EXPECT_EQ(RunProgram("appstreamcli", {"validate-tree", "--no-net", *prefix_}, &out, &err), 0)
      << out.constData() << err.constData();

  QDomDocument doc;
  ASSERT_TRUE(bool(doc.setContent(ReadAll(file))));
  const QDomElement c = doc.documentElement();
  EXPECT_EQ(c.attribute("type"), "desktop-application");
  EXPECT_EQ(c.firstChildElement("id").text(), id);
  EXPECT_FALSE(c.firstChildElement("summary").text().isEmpty());
  EXPECT_GE(c.firstChildElement("description").elementsByTagName("p").size(), 1);
  EXPECT_EQ(c.firstChildElement("content_rating").attribute("type"), "oars-1.1");
  const QDomElement launchable = c.firstChildElement("launchable");
  EXPECT_EQ(launchable.attribute("type"), "desktop-id");
  EXPECT_TRUE(QFileInfo(*prefix_ + "/share/applications/" + launchable.text()).isFile()) << launchable.text().toStdString();
  EXPECT_EQ(c.firstChildElement("update_contact").text(), SupportEmail());
  EXPECT_EQ(c.firstChildElement("releases").firstChildElement("release").attribute("version"), "3.2");
}
