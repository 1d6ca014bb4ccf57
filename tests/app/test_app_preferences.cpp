// preferences.ini, the small file beside kcp.dat: its INI format as earlier versions wrote
// it, and the same guards as kcp.dat against what can stand at its name.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "app/preferences.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {
QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
const QByteArray kOff("[MainWindow]\nAskBeforeDiscardingFrames=false\n");
}  // namespace

TEST(Preferences, ReadsAndKeepsTheIniFilesUsersHave) {
  const struct {
    const char* what;
    QByteArray content;  // empty: no file
    bool ask;
  } cases[] = {
      {"no file", "", true},
      {"turned off", kOff, false},
      {"turned on", "[MainWindow]\nAskBeforeDiscardingFrames=true\n", true},
      {"line ends of another system, spaces", "[MainWindow]\r\n  AskBeforeDiscardingFrames = false \r\n", false},
      {"other sections and keys around it", "[General]\nx=1\n\n[MainWindow]\nGeometry=@ByteArray(a=b)\nAskBeforeDiscardingFrames=0\n\n[Other]\nAskBeforeDiscardingFrames=true\n", false},
      {"the key in another section", "[Other]\nAskBeforeDiscardingFrames=false\n", true},
      {"not an INI file", QByteArray("\x00\xff\x10[MainWindow", 12), true},
  };
  for (const auto& c : cases) {
    const QString path = NewTestDir() + "/preferences.ini";
    if (!c.content.isEmpty()) WriteWholeFile(path, c.content);
    EXPECT_EQ(AskBeforeDiscardingFrames(path), c.ask) << c.what;
    // A change rewrites our line and keeps every other one.
    QString error;
    ASSERT_TRUE(SetAskBeforeDiscardingFrames(!c.ask, &error, path)) << c.what << ": " << error.toStdString();
    EXPECT_EQ(AskBeforeDiscardingFrames(path), !c.ask) << c.what;
    const QByteArray after = ReadWholeFile(path);
    for (const QByteArray& line : c.content.split('\n')) {
      if (!line.contains("AskBeforeDiscardingFrames") && c.content.startsWith('[')) {
        EXPECT_TRUE(after.contains(line)) << c.what << ": " << line.constData();
      }
    }
    // What an earlier version (Qt's INI reader) reads from it agrees.
    EXPECT_EQ(QSettings(path, QSettings::IniFormat).value("MainWindow/AskBeforeDiscardingFrames", true).toBool(), !c.ask) << c.what;
    EXPECT_EQ(namesIn(QFileInfo(path).absolutePath()), QStringList({"preferences.ini"})) << c.what;
  }

  // A file written by the earlier version's own writer reads back as it was meant.
  const QString old = NewTestDir() + "/preferences.ini";
  {
    QSettings s(old, QSettings::IniFormat);
    s.setValue("MainWindow/AskBeforeDiscardingFrames", false);
  }
  EXPECT_FALSE(AskBeforeDiscardingFrames(old));
}

namespace {
// As for kcp.dat: whatever stands at the name gives the default at once (nothing blocks,
// nothing is read without bound), and a change leaves anything but a regular file as it
// was, with the reason. Reason empty: the file is replaced.
void ExpectOnlyARegularFileIsUsed(const TNotARegularFile& c) {
  const QString dir = NewTestDir();
  const QString path = dir + "/preferences.ini";
  const QByteArray name = QFile::encodeName(path);
  ASSERT_TRUE(c.Make(name)) << c.What << ": " << std::strerror(errno);
  struct stat before;
  ASSERT_EQ(::lstat(name.constData(), &before), 0);
  bool ask = false, stored = true;
  QString error;
  ASSERT_TRUE(FinishesWithin(20000, [&] {
    ask = AskBeforeDiscardingFrames(path);
    stored = SetAskBeforeDiscardingFrames(false, &error, path);
  }, c.What));
  EXPECT_TRUE(ask) << c.What << ": the default, as nothing was read";
  struct stat after;
  ASSERT_EQ(::lstat(name.constData(), &after), 0);
  if (*c.Reason) {
    EXPECT_FALSE(stored) << c.What;
    EXPECT_EQ(error, "The preferences file " + path + " could not be written: " + c.Reason + ".");
    EXPECT_EQ(after.st_ino, before.st_ino) << c.What;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.What;
  } else {
    EXPECT_TRUE(stored) << c.What << ": " << error.toStdString();
    EXPECT_EQ(ReadWholeFile(path), kOff) << c.What;
  }
  EXPECT_EQ(namesIn(dir), QStringList({"preferences.ini"})) << c.What;
}
}  // namespace

TEST(Preferences, OnlyARegularFileIsReadAndWritten) {
  // A link's target, a user's file, is never written.
  const QString elsewhere = NewTestDir();
  const QByteArray users("[MainWindow]\nAskBeforeDiscardingFrames=false\n; the user's own notes\n");
  WriteWholeFile(elsewhere + "/notes.ini", users);
  std::vector<TNotARegularFile> cases = NotRegularFiles(elsewhere + "/notes.ini");
  TakeRootOnly(cases);
  cases.push_back(
      {"a 50 MB file", [](const QByteArray& n) {
         QFile f(QFile::decodeName(n));
         return f.open(QIODevice::WriteOnly) && f.write(kOff) > 0 && f.resize(50 << 20);
       }, ""});
  for (const auto& c : cases) ExpectOnlyARegularFileIsUsed(c);
  EXPECT_EQ(ReadWholeFile(elsewhere + "/notes.ini"), users) << "the link's target is never written";
}

TEST(Preferences, ADeviceAtTheNameIsLeftAlone) {
  std::vector<TNotARegularFile> cases = NotRegularFiles(NewTestDir() + "/notes.ini");
  for (const auto& c : TakeRootOnly(cases)) {
    const QByteArray probe = QFile::encodeName(NewTestDir() + "/probe");
    if (!c.Make(probe)) GTEST_SKIP() << c.What << " cannot be made here (" << std::strerror(errno) << "); mknod needs root";
    ExpectOnlyARegularFileIsUsed(c);
  }
}

TEST(Preferences, AFileThatCannotBeWrittenIsReportedAndKeptAsItWas) {
  const struct {
    const char* what;
    std::function<bool(TSmallFileSystem&)> fault;
    const char* reason;
    QStringList names;  // in the folder afterwards: nothing left beside the file
  } cases[] = {
      {"full disk", [](TSmallFileSystem& fs) { fs.Fill(); return true; }, "No space left on device", {"filler", "preferences.ini"}},
      {"read-only folder", [](TSmallFileSystem& fs) { return fs.MakeReadOnly(); }, "Read-only file system", {"preferences.ini"}},
  };
  for (const auto& c : cases) {
    TSmallFileSystem fs(64 * 1024);
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
    const QString path = fs.Path() + "/preferences.ini";
    WriteWholeFile(path, kOff);
    ASSERT_TRUE(c.fault(fs)) << c.what;
    QString error;
    EXPECT_FALSE(SetAskBeforeDiscardingFrames(true, &error, path)) << c.what;
    EXPECT_FALSE(SetAskBeforeDiscardingFrames(true, path)) << c.what;
    EXPECT_EQ(error, "The preferences file " + path + " could not be written: " + c.reason + ".");
    EXPECT_EQ(ReadWholeFile(path), kOff) << c.what;
    EXPECT_FALSE(AskBeforeDiscardingFrames(path)) << c.what << ": the question stays off as it was";
    EXPECT_EQ(namesIn(fs.Path()), c.names) << c.what;
  }
}
