// The Debian package, made as scripts/package-deb.sh makes it (from the build that links
// the system's FFmpeg and SDL2): its name, fields and files read back with dpkg-deb, its
// Depends, lintian's verdict; and, as root on Debian, a real install with apt, the program
// and its manual page from /usr, a start on a virtual X screen with a real clip, the
// desktop's default video player left alone, and a purge that leaves nothing.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <unistd.h>

#include "desktop/AVLib.h"
#include "support/testenv.h"
#include "support/virtual_desktop.h"

namespace {

QString Output(const QString& program, const QStringList& args, int* rc = nullptr) {
  QByteArray out, err;
  const int status = RunProgram(program, args, &out, &err);
  if (rc) *rc = status;
  return QString::fromLocal8Bit(out + (status == 0 ? QByteArray() : err));
}

// The NEEDED entries of an ELF file.
QStringList Needed(const QString& file) {
  QStringList out;
  static const QRegularExpression needed(R"(\(NEEDED\)\s+Shared library: \[([^\]]+)\])");
  auto it = needed.globalMatch(Output("readelf", {"-d", file}));
  while (it.hasNext()) out << it.next().captured(1);
  return out;
}

// What the desktop's default for a type is, as xdg-mime finds it for a user with no
// choices of their own and no desktop running.
QString DefaultFor(const QString& type) {
  const QString home = NewTestDir("xdg-home");
  return Output("env", {"-u", "XDG_CURRENT_DESKTOP", "-u", "DESKTOP_SESSION", "-u", "XDG_DATA_DIRS", "-u",
                        "XDG_CONFIG_DIRS", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                        "XDG_CONFIG_HOME=" + home + "/config", "xdg-mime", "query", "default", type})
      .trimmed();
}

class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    arch_ = new QString(Output("dpkg", {"--print-architecture"}).trimmed());
    const QString dir = NewTestDir("deb");
#ifdef KC_SYSTEM_MEDIA
    // This build is the package's build: cpack packs its install.
    log_ = new QString(Output(KC_CPACK, {"-G", "DEB", "--config", QString(KC_BINARY_DIR) + "/CPackConfig.cmake", "-B", dir}, &rc_));
    deb_ = new QString(dir + "/kinoclip_3.2_" + *arch_ + ".deb");
#else
    // This build carries its own libraries: the package comes from a build of its own,
    // beside this one (build/ -> build-deb/, as scripts/package-deb.sh has it). It may take
    // as long as a whole build.
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KC_DEB_BUILD_DIR", QString(KC_BINARY_DIR) + "-deb");
    script.setProcessEnvironment(env);
    script.start(KC_SOURCE_DIR "/scripts/package-deb.sh", {});
    const bool ended = script.waitForStarted() && script.waitForFinished(-1);
    rc_ = ended && script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    const QString out = QString::fromLocal8Bit(script.readAllStandardOutput());
    log_ = new QString(out + QString::fromLocal8Bit(script.readAllStandardError()));
    deb_ = new QString(out.trimmed().section('\n', -1));
#endif
    root_ = new QString(NewTestDir("debroot"));
    if (rc_ == 0) RunProgram("dpkg-deb", {"-x", *deb_, *root_});
  }
  static void TearDownTestSuite() {
    delete arch_;
    delete log_;
    delete deb_;
    delete root_;
  }
  static QString Field(const QString& name) { return Output("dpkg-deb", {"-f", *deb_, name}).trimmed(); }
  static QString *arch_, *log_, *deb_, *root_;
  static int rc_;
};
QString *DebianPackage::arch_, *DebianPackage::log_, *DebianPackage::deb_, *DebianPackage::root_;
int DebianPackage::rc_ = -1;

}  // namespace

TEST_F(DebianPackage, NameFieldsAndFiles) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  ASSERT_TRUE(QFileInfo(*deb_).isFile()) << log_->toStdString();
  EXPECT_EQ(QFileInfo(*deb_).fileName(), "kinoclip_3.2_" + *arch_ + ".deb");
  EXPECT_EQ(Field("Package"), "kinoclip");
  EXPECT_EQ(Field("Version"), "3.2");
  EXPECT_EQ(Field("Architecture"), *arch_);
  EXPECT_EQ(Field("Maintainer"), "Kinoclip <support@kinoclip.org>");
  EXPECT_EQ(Field("Homepage"), "https://kinoclip.org/");
  EXPECT_EQ(Field("Recommends"), "qt6-wayland, feh, qt6-translations-l10n");
  // The synopsis, then a long description that does not repeat it.
  const QStringList description = Field("Description").split('\n');
  ASSERT_GE(description.size(), 3);
  EXPECT_EQ(description[0], "take still frames out of video files");
  EXPECT_FALSE(description[1].contains(description[0], Qt::CaseInsensitive)) << description[1].toStdString();

  const QString listing = Output("dpkg-deb", {"-c", *deb_});
  QStringList files = {"./usr/bin/kinoclip", "./usr/share/applications/kinoclip.desktop",
                       "./usr/share/applications/zz-kinoclip-open-with.desktop",
                       "./usr/share/icons/hicolor/scalable/apps/kinoclip.svg",
                       "./usr/share/metainfo/org.kinoclip.Kinoclip.metainfo.xml", "./usr/share/doc/kinoclip/README.md",
                       "./usr/share/doc/kinoclip/copyright", "./usr/share/doc/kinoclip/changelog.gz",
                       "./usr/share/man/man1/kinoclip.1.gz", "./usr/share/kinoclip/translations/kinoclip_de.qm"};
  for (int size : {16, 32, 48, 64, 128, 256})
    files << QString("./usr/share/icons/hicolor/%1x%1/apps/kinoclip.png").arg(size);
  for (const QString& file : files)
    EXPECT_TRUE(listing.contains(" " + file + "\n")) << file.toStdString() << "\n" << listing.toStdString();
  EXPECT_TRUE(listing.contains(QRegularExpression(R"(^-rwxr-xr-x root/root .* \./usr/bin/kinoclip$)",
                                                  QRegularExpression::MultilineOption)))
      << listing.toStdString();

  // The packaged tree: the AppStream data, its desktop entry and icon agree.
  int rc = -1;
  const QString report = Output("appstreamcli", {"validate-tree", "--no-net", *root_}, &rc);
  EXPECT_EQ(rc, 0) << report.toStdString();
  // The copyright file is machine-readable and names the licence.
  const QString copyright = QString::fromUtf8(ReadWholeFile(*root_ + "/usr/share/doc/kinoclip/copyright"));
  EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
  EXPECT_TRUE(copyright.contains("\nLicense: GPL-3+\n"));
}

// The executable links the system's FFmpeg and SDL2 and carries no copy of them; Depends,
// from dpkg-shlibdeps, has a package for every library it needs.
TEST_F(DebianPackage, LinksTheSystemLibrariesAndDependsOnThem) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  const QString exe = *root_ + "/usr/bin/kinoclip";
  const QStringList needed = Needed(exe);
  for (const QString& lib : AVLibFileNames()) EXPECT_TRUE(needed.contains(lib)) << lib.toStdString();
  EXPECT_FALSE(Output("readelf", {"-S", "-W", exe}).contains(".rodata.kc_vlibs")) << "carries the media libraries";
  EXPECT_LT(QFileInfo(exe).size(), 8 << 20);

  QSet<QString> packages;
  const QString depends = Field("Depends");
  for (const QString& d : depends.split(',', Qt::SkipEmptyParts)) {
    const QString alt = d.split('|').first().trimmed();
    static const QRegularExpression versioned(R"(^[a-z0-9.+-]+ \((>=|>>|=) [^)]+\)$)");
    if (alt.contains('(')) {
      EXPECT_TRUE(versioned.match(alt).hasMatch()) << alt.toStdString();
    }
    packages << alt.section(' ', 0, 0);
  }
  for (const char* p : {"libc6", "libqt6widgets6", "libavcodec59", "libavformat59", "libsdl2-2.0-0"})
    EXPECT_TRUE(packages.contains(p)) << p << " not in " << depends.toStdString();
  QStringList patterns;
  for (const QString& so : needed) patterns << "*/" + so;
  const QString owners = Output("dpkg", QStringList{"-S"} + patterns);
  for (const QString& so : needed) {
    QStringList owning;
    for (const QString& line : owners.split('\n'))
      if (line.endsWith("/" + so)) owning << line.section(':', 0, 0).section(',', 0, 0).trimmed();
    bool covered = false;
    for (const QString& p : owning) covered = covered || packages.contains(p);
    EXPECT_TRUE(covered) << so.toStdString() << " (" << owning.join(',').toStdString() << ") not in " << depends.toStdString();
  }
}

// lintian: no error and no warning. What it says for information is printed.
TEST_F(DebianPackage, LintianReportsNoErrorOrWarning) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  QByteArray out, err;
  const int rc = RunProgram("lintian", {"--display-info", "--no-tag-display-limit", *deb_}, &out, &err);
  if (rc < 0) GTEST_SKIP() << "lintian is not installed (deps/packages.txt lists it)";
  QStringList infos;
  for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
    EXPECT_FALSE(line.startsWith("E: ") || line.startsWith("W: ")) << line.toStdString();
    if (line.startsWith("I: ")) infos << line;
  }
  EXPECT_EQ(rc, 0) << out.constData() << err.constData();
  std::printf("lintian's information tags:\n%s\n", qPrintable(infos.join('\n')));
}

TEST_F(DebianPackage, InstallsWithAptRunsAndPurgesCleanly) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  if (geteuid() != 0) GTEST_SKIP() << "installing the package needs root; run the tests as root to try it";
  if (!QFile::exists("/etc/debian_version")) GTEST_SKIP() << "not a Debian system";
  int rc = -1;
  if (Output("dpkg-query", {"-W", "-f=${Status}", "kinoclip"}).contains("ok installed"))
    GTEST_SKIP() << "a kinoclip package is installed already; it is left alone";
  Output("xdg-mime", {"--version"}, &rc);
  if (rc != 0) GTEST_SKIP() << "xdg-mime (xdg-utils) is not installed";
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << why.toStdString();
  TVirtualDesktop desktop;
  if (!desktop.Start(&why)) GTEST_SKIP() << why.toStdString();

  const QStringList apt = {"-o", "DPkg::Lock::Timeout=300", "-y", "-q"};
  // The package goes again whatever happens below: the machine is shared.
  struct TPurge {
    QStringList apt;
    ~TPurge() { RunProgram("apt-get", apt + QStringList{"purge", "kinoclip"}); }
  } purgeAtEnd{apt};
  const QString playerBefore = DefaultFor("video/mp4");
  const bool player = playerBefore.endsWith(".desktop");
  std::printf("default for video/mp4 before the install: %s%s\n", qPrintable(playerBefore),
              player ? "" : " (no video player installed: install mpv to see it kept)");

  const QString install = Output("apt-get", apt + QStringList{"install", *deb_}, &rc);
  ASSERT_EQ(rc, 0) << install.toStdString();
  const QStringList files = Output("dpkg", {"-L", "kinoclip"}).split('\n', Qt::SkipEmptyParts);
  EXPECT_TRUE(files.contains("/usr/share/man/man1/kinoclip.1.gz"));

  // The program and its manual page, from /usr.
  EXPECT_EQ(Output("/usr/bin/kinoclip", {"--version"}), "Kinoclip 3.2\n");
  EXPECT_EQ(Output("man", {"-w", "kinoclip"}).trimmed(), "/usr/share/man/man1/kinoclip.1.gz");
  const QString page = Output("env", {"MANWIDTH=100", "man", "-E", "ascii", "kinoclip"}, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(page.contains("kinoclip - take still frames out of video files")) << page.toStdString();

  // The desktop's default for video files: the same as before, and Kinoclip offered.
  const QString playerAfter = DefaultFor("video/mp4");
  if (player) {
    EXPECT_EQ(playerAfter, playerBefore);
  }
  const QString cache = QString::fromUtf8(ReadWholeFile("/usr/share/applications/mimeinfo.cache"));
  EXPECT_TRUE(cache.contains(QRegularExpression("\nvideo/mp4=[^\n]*zz-kinoclip-open-with.desktop;"))) << "not in Open With";

  // A start on the virtual screen with a real clip: the window comes up and the clip is
  // opened by the player (the process holds the file open), with no error box.
  const QString clip = clips + "/Megamind.avi";
  ASSERT_TRUE(QFileInfo(clip).isFile());
  QProcessEnvironment env = HomeEnvironment(NewTestDir("installed-home"));
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", desktop.Display);
  env.remove("WAYLAND_DISPLAY");
  QProcess app;
  app.setProcessEnvironment(env);
  app.start("/usr/bin/kinoclip", {clip});
  ASSERT_TRUE(app.waitForStarted(30000));
  const QString fds = QString("/proc/%1/fd").arg(app.processId());
  const auto holdsClip = [&] {
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
      if (fd.symLinkTarget() == QFileInfo(clip).canonicalFilePath()) return true;
    return false;
  };
  const auto windows = [&] {
    return Output("env", {"DISPLAY=" + desktop.Display, "xwininfo", "-root", "-tree"});
  };
  EXPECT_TRUE(WaitFor([&] { return app.state() != QProcess::Running || (holdsClip() && windows().contains("\"Kinoclip\"")); }))
      << windows().toStdString();
  EXPECT_EQ(app.state(), QProcess::Running) << app.readAllStandardError().constData();
  EXPECT_TRUE(holdsClip());
  EXPECT_FALSE(windows().contains("\"Error\"")) << windows().toStdString();
  RunProgram("import", {"-display", desktop.Display, "-window", "root", QString(KC_BINARY_DIR) + "/installed-kinoclip.png"});
  app.terminate();  // closes the windows as the user would
  EXPECT_TRUE(app.waitForFinished(60000));
  EXPECT_EQ(app.exitCode(), 0) << app.readAllStandardError().constData();
  // Its settings file is in the data folder of that home, written at the end.
  EXPECT_TRUE(QFileInfo(env.value("XDG_DATA_HOME") + "/Morvane/kcp/kcp.dat").isFile());

  // Purged: nothing of the package is left, and the default is what it was.
  const QString purge = Output("apt-get", apt + QStringList{"purge", "kinoclip"}, &rc);
  EXPECT_EQ(rc, 0) << purge.toStdString();
  for (const QString& f : files) {
    if (!QFileInfo(f).isDir()) {
      EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString() << " stayed";
    }
  }
  EXPECT_FALSE(QDir("/usr/share/doc/kinoclip").exists());
  EXPECT_FALSE(Output("dpkg-query", {"-W", "-f=${Status}", "kinoclip"}).contains("ok installed"));
  EXPECT_FALSE(ReadWholeFile("/usr/share/applications/mimeinfo.cache").contains("kinoclip"));
  EXPECT_EQ(DefaultFor("video/mp4"), playerBefore);
}
