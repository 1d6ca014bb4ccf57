// The Debian package made from the install by cpack: its name, fields, files and Depends,
// read back with dpkg-deb; and, as root on Debian, a real install and removal with apt.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

#include <unistd.h>

#include "desktop/AVLib.h"
#include "support/testenv.h"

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

class DebianPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new QString(NewTestDir("deb"));
    arch_ = new QString(Output("dpkg", {"--print-architecture"}).trimmed());
    log_ = new QString(Output(KC_CPACK, {"-G", "DEB", "--config", QString(KC_BINARY_DIR) + "/CPackConfig.cmake", "-B", *dir_}, &rc_));
    deb_ = new QString(*dir_ + "/kinoclip_3.2_" + *arch_ + ".deb");
  }
  static void TearDownTestSuite() {
    delete dir_;
    delete arch_;
    delete log_;
    delete deb_;
  }
  static QString Field(const QString& name) { return Output("dpkg-deb", {"-f", *deb_, name}).trimmed(); }
  static QString *dir_, *arch_, *log_, *deb_;
  static int rc_;
};
QString *DebianPackage::dir_, *DebianPackage::arch_, *DebianPackage::log_, *DebianPackage::deb_;
int DebianPackage::rc_ = -1;

}  // namespace

TEST_F(DebianPackage, NameFieldsAndFiles) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  ASSERT_TRUE(QFileInfo(*deb_).isFile()) << log_->toStdString();
  EXPECT_EQ(Field("Package"), "kinoclip");
  EXPECT_EQ(Field("Version"), "3.2");
  EXPECT_EQ(Field("Architecture"), *arch_);
  EXPECT_EQ(Field("Maintainer"), "Kinoclip <support@kinoclip.org>");
  EXPECT_EQ(Field("Homepage"), "https://kinoclip.org/");
  EXPECT_FALSE(Field("Description").isEmpty());

  const QString listing = Output("dpkg-deb", {"-c", *deb_});
  for (const char* file : {"./usr/bin/kinoclip", "./usr/share/applications/kinoclip.desktop",
                           "./usr/share/icons/hicolor/scalable/apps/kinoclip.svg",
                           "./usr/share/metainfo/org.kinoclip.Kinoclip.metainfo.xml", "./usr/share/doc/kinoclip/README.md"})
    EXPECT_TRUE(listing.contains(QString(" ") + file + "\n")) << file << "\n" << listing.toStdString();
  EXPECT_TRUE(listing.contains(QRegularExpression(R"(^-rwxr-xr-x root/root .* \./usr/bin/kinoclip$)",
                                                  QRegularExpression::MultilineOption)))
      << listing.toStdString();

  // The packaged tree: the AppStream data, its desktop entry and icon agree.
  const QString root = NewTestDir("debroot");
  ASSERT_EQ(RunProgram("dpkg-deb", {"-x", *deb_, root}), 0);
  int rc = -1;
  const QString report = Output("appstreamcli", {"validate-tree", "--no-net", root}, &rc);
  EXPECT_EQ(rc, 0) << report.toStdString();
}

// Depends, from dpkg-shlibdeps: a package for every library the executable needs and, when it
// carries FFmpeg and SDL2, for every library those need apart from each other; the carried
// libraries' own packages only when the executable links the system's.
TEST_F(DebianPackage, DependsCoversEveryLibraryLoaded) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  const QString depends = Field("Depends");
  QSet<QString> packages;
  for (const QString& d : depends.split(',', Qt::SkipEmptyParts)) {
    const QString alt = d.split('|').first().trimmed();
    static const QRegularExpression versioned(R"(^[a-z0-9.+-]+ \((>=|>>|=) [^)]+\)$)");
    if (alt.contains('(')) {
      EXPECT_TRUE(versioned.match(alt).hasMatch()) << alt.toStdString();
    }
    packages << alt.section(' ', 0, 0);
  }
  EXPECT_TRUE(packages.contains("libc6")) << depends.toStdString();
  EXPECT_TRUE(packages.contains("libqt6widgets6")) << depends.toStdString();

  const QString libDir = "/usr/lib/x86_64-linux-gnu/";
  const QStringList carried = AVLibFileNames();  // sonames
  QStringList needed = Needed(QString(KC_BINARY_DIR) + "/src/startup/kinoclip");
#ifndef KC_SYSTEM_MEDIA
  for (const QString& lib : carried) needed += Needed(QFileInfo(libDir + lib).canonicalFilePath());
#endif
  needed.removeDuplicates();
  QStringList outside;  // what the package must bring
  for (const QString& so : needed)
    if (!carried.contains(so)) outside << so;
  ASSERT_GE(outside.size(), 5);
#ifdef KC_SYSTEM_MEDIA
  outside += carried;
#endif
  QStringList patterns;
  for (const QString& so : outside) patterns << "*/" + so;
  const QString owners = Output("dpkg", QStringList{"-S"} + patterns);
  for (const QString& so : outside) {
    QStringList owning;
    for (const QString& line : owners.split('\n'))
      if (line.endsWith("/" + so)) owning << line.section(':', 0, 0).section(',', 0, 0).trimmed();
    bool covered = false;
    for (const QString& p : owning) covered = covered || packages.contains(p);
    EXPECT_TRUE(covered) << so.toStdString() << " (" << owning.join(',').toStdString() << ") not in " << depends.toStdString();
  }
#ifndef KC_SYSTEM_MEDIA
  for (const char* own : {"libavcodec59", "libavformat59", "libavutil57", "libsdl2-2.0-0", "libswscale6"})
    EXPECT_FALSE(packages.contains(own)) << own << " is carried: " << depends.toStdString();
#endif
}

TEST_F(DebianPackage, InstallsWithAptStartsAndRemovesCleanly) {
  ASSERT_EQ(rc_, 0) << log_->toStdString();
  if (geteuid() != 0) GTEST_SKIP() << "installing the package needs root; run the tests as root to try it";
  if (!QFile::exists("/etc/debian_version")) GTEST_SKIP() << "not a Debian system";
  int rc = -1;
  Output("dpkg-query", {"-W", "-f=${Status}", "kinoclip"}, &rc);
  if (rc == 0 && Output("dpkg-query", {"-W", "-f=${Status}", "kinoclip"}).contains("installed"))
    GTEST_SKIP() << "a kinoclip package is installed already; it is left alone";
  const QStringList lock = {"-o", "DPkg::Lock::Timeout=300", "-y", "-q"};
  const QString install = Output("apt-get", lock + QStringList{"install", *deb_}, &rc);
  ASSERT_EQ(rc, 0) << install.toStdString();
  const QString version = Output("/usr/bin/kinoclip", {"--version"}, &rc);
  const QStringList files = Output("dpkg", {"-L", "kinoclip"}).split('\n', Qt::SkipEmptyParts);
  const QString remove = Output("apt-get", lock + QStringList{"remove", "--purge", "kinoclip"}, &rc);
  EXPECT_EQ(rc, 0) << remove.toStdString();
  EXPECT_EQ(version, "Kinoclip 3.2\n");
  EXPECT_TRUE(files.contains("/usr/share/metainfo/org.kinoclip.Kinoclip.metainfo.xml"));
  for (const QString& f : files) {
    if (!QFileInfo(f).isDir()) {
      EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString() << " stayed";
    }
  }
  EXPECT_FALSE(Output("dpkg-query", {"-W", "-f=${Status}", "kinoclip"}).contains("ok installed"));
}
