// `cmake --install` into a fresh prefix: the executable, the desktop entry (valid, opening
// every video type of the open dialog's filter), the scalable icon and the documents.
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>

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
  EXPECT_TRUE(QFileInfo(p + "/share/icons/hicolor/scalable/apps/kinoclip.svg").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/doc/kinoclip/README.md").isFile());
  EXPECT_TRUE(QFileInfo(p + "/share/metainfo/org.kinoclip.Kinoclip.metainfo.xml").isFile());
}

TEST_F(Install, DesktopEntryIsValidAndNamesTheApplication) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString desktop = *prefix_ + "/share/applications/kinoclip.desktop";
  QByteArray out, err;
  EXPECT_EQ(RunProgram("desktop-file-validate", {desktop}, &out, &err), 0) << out.constData() << err.constData();
  // Hints are allowed (the three main categories are wanted); errors and warnings are not.
  EXPECT_FALSE((out + err).contains("error:")) << out.constData() << err.constData();
  EXPECT_FALSE((out + err).contains("warning:")) << out.constData() << err.constData();

  const QString text = QString::fromUtf8(ReadAll(desktop));
  EXPECT_EQ(EntryValue(text, "Name"), "Kinoclip");
  EXPECT_EQ(EntryValue(text, "Categories"), "AudioVideo;Video;Graphics;");
  EXPECT_EQ(EntryValue(text, "Exec"), "kinoclip %f");
  EXPECT_EQ(EntryValue(text, "Icon"), "kinoclip");
}

TEST_F(Install, DesktopEntryOpensEveryKnownTypeOfTheVideoFilter) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  const QString text = QString::fromUtf8(ReadAll(*prefix_ + "/share/applications/kinoclip.desktop"));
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

TEST_F(Install, IconIsAScalableSvg) {
  ASSERT_EQ(rc_, 0) << log_->constData();
  QDomDocument doc;
  ASSERT_TRUE(bool(doc.setContent(ReadAll(*prefix_ + "/share/icons/hicolor/scalable/apps/kinoclip.svg"))));
  EXPECT_EQ(doc.documentElement().tagName(), "svg");
  EXPECT_FALSE(doc.documentElement().attribute("viewBox").isEmpty());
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
