// The one routine through which the application writes its files: whole or not at all.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/atomic_file.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {

// The names in a folder, hidden ones included (a temporary file left behind would show).
QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kOld("the user's earlier file, which must survive every failure\n");

}  // namespace

TEST(AtomicFile, ReplacesTheFileWholeKeepsItsPermissionsAndLeavesNothingBeside) {
  const QString dir = NewTestDir();
  const QString path = dir + "/out.bin";
  WriteWholeFile(path, kOld);
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

  // A streaming writer: pieces through Write and through the descriptor itself.
  TAtomicFile file(path);
  ASSERT_TRUE(file.Open()) << file.ErrorSentence().toStdString();
  QByteArray expected;
  for (int i = 0; i < 1000; ++i) {
    const QByteArray piece = QByteArray::number(i) + ',';
    ASSERT_TRUE(file.Write(piece));
    expected += piece;
  }
  ASSERT_EQ(::write(file.Handle(), "end", 3), 3);
  expected += "end";
  EXPECT_EQ(ReadWholeFile(path), kOld) << "nothing changes before the commit";
  ASSERT_TRUE(file.Commit()) << file.ErrorSentence().toStdString();
  EXPECT_EQ(ReadWholeFile(path), expected);
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(namesIn(dir), QStringList({"out.bin"}));

  // A writer that gives up (an encoder error) leaves the old file and nothing else.
  {
    TAtomicFile dropped(path);
    ASSERT_TRUE(dropped.Open());
    ASSERT_TRUE(dropped.Write(QByteArray("half")));
  }
  EXPECT_EQ(ReadWholeFile(path), expected);
  EXPECT_EQ(namesIn(dir), QStringList({"out.bin"}));
}

TEST(AtomicFile, FullDiskKeepsTheOldFileAndNamesTheReason) {
  TSmallFileSystem fs(64 * 1024);
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  const QString path = fs.Path() + "/kcp.dat";
  WriteWholeFile(path, kOld);
  fs.Fill();

  // Small and large writes alike: nothing is held back in a buffer to fail later.
  for (const qsizetype size : {qsizetype(1), qsizetype(96), qsizetype(1 << 20)}) {
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path, QByteArray(size, 'n'), &error));
    EXPECT_EQ(error, "Cannot write the file " + path + ": No space left on device.");
    EXPECT_EQ(ReadWholeFile(path), kOld) << size;
    EXPECT_EQ(namesIn(fs.Path()), QStringList({"filler", "kcp.dat"})) << size;
  }
  // Once there is room again the same call succeeds.
  ASSERT_TRUE(QFile::remove(fs.Path() + "/filler"));
  QString error;
  EXPECT_TRUE(WriteFileAtomically(path, "new", &error)) << error.toStdString();
  EXPECT_EQ(ReadWholeFile(path), "new");
}

TEST(AtomicFile, FailedFlushToDiskKeepsTheOldFile) {
  const QString dir = NewTestDir();
  const QString path = dir + "/clip.gif";
  WriteWholeFile(path, kOld);
  TFailingSync failing(EIO);
  TAtomicFile file(path);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write(QByteArray(5000, 'g')));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.ErrorSentence(), "Cannot write the file " + path + ": Input/output error.");
  EXPECT_EQ(ReadWholeFile(path), kOld);
  EXPECT_EQ(namesIn(dir), QStringList({"clip.gif"}));
  EXPECT_FALSE(file.Write(QByteArray("more"))) << "a failed file stays failed";
}

TEST(AtomicFile, LinksAndSpecialFilesAtTheName) {
  const QString dir = NewTestDir();
  const QString other = dir + "/other.txt";
  WriteWholeFile(other, kOld);
  const QByteArray link = QFile::encodeName(dir + "/link.dat");
  const QByteArray fifo = QFile::encodeName(dir + "/fifo.dat");
  const QByteArray zero = QFile::encodeName(dir + "/zero.dat");

  // Replace: the link itself becomes the new file; what it pointed at is untouched.
  ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), link.constData()), 0);
  QString error;
  EXPECT_TRUE(WriteFileAtomically(QFile::decodeName(link), "new", &error)) << error.toStdString();
  EXPECT_FALSE(QFileInfo(QFile::decodeName(link)).isSymLink());
  EXPECT_EQ(ReadWholeFile(QFile::decodeName(link)), "new");
  EXPECT_EQ(ReadWholeFile(other), kOld);

  // LeaveAlone: a link, a FIFO and a link to /dev/zero stay as they are, with the reason.
  ASSERT_EQ(::unlink(link.constData()), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), link.constData()), 0);
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.constData()), 0);
  const struct {
    QByteArray name;
    const char* reason;
  } cases[] = {
      {link, "it is a symbolic link, which was left as it is"},
      {fifo, "it is not a regular file, and it was left as it is"},
      {zero, "it is a symbolic link, which was left as it is"},
  };
  for (const auto& c : cases) {
    const QString name = QFile::decodeName(c.name);
    bool ok = true;
    ASSERT_TRUE(FinishesWithin(20000, [&] { ok = WriteFileAtomically(name, "new", &error, TAtomicFile::TOther::LeaveAlone); },
                               c.name.constData()));
    EXPECT_FALSE(ok) << c.name.constData();
    EXPECT_EQ(error, "Cannot create the file " + name + ": " + c.reason + ".");
  }
  EXPECT_TRUE(QFileInfo(QFile::decodeName(link)).isSymLink());
  EXPECT_EQ(ReadWholeFile(other), kOld);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // Replace on a FIFO never opens it (that would block): the name gets the new file.
  bool ok = false;
  ASSERT_TRUE(FinishesWithin(20000, [&] { ok = WriteFileAtomically(QFile::decodeName(fifo), "new", &error); }, "FIFO"));
  EXPECT_TRUE(ok) << error.toStdString();
  EXPECT_EQ(ReadWholeFile(QFile::decodeName(fifo)), "new");
}

TEST(AtomicFile, NamesThatCannotTakeAFile) {
  const QString dir = NewTestDir();
  QDir().mkpath(dir + "/taken");
  QString error;
  EXPECT_FALSE(WriteFileAtomically(dir + "/taken", "x", &error));
  EXPECT_EQ(error, "Cannot create the file " + dir + "/taken: a folder of that name exists.");
  EXPECT_FALSE(WriteFileAtomically(dir + "/missing/x.png", "x", &error));
  EXPECT_EQ(error, "Cannot create the file " + dir + "/missing/x.png: No such file or directory.");
  EXPECT_EQ(namesIn(dir), QStringList({"taken"}));
}

TEST(AtomicFile, AnyNameTheFileSystemTakes) {
  // Not UTF-8: the bytes are the name, unchanged.
  const QByteArray name = QFile::encodeName(NewTestDir()) + "/caf\xE9.gif";
  TAtomicFile file(name);
  ASSERT_TRUE(file.Open());
  ASSERT_TRUE(file.Write(QByteArray("GIF89a")));
  ASSERT_TRUE(file.Commit()) << file.ErrorSentence().toStdString();
  struct stat st;
  ASSERT_EQ(::stat(name.constData(), &st), 0);
  EXPECT_EQ(st.st_size, 6);
}

namespace {
// The hidden new files beside path (writes not finished, or cut short).
QStringList leftoversOf(const QString& dir, const QString& target) {
  return QDir(dir).entryList({"." + target + ".new-*"}, QDir::Files | QDir::Hidden | QDir::System);
}
}  // namespace

TEST(AtomicFile, LeftoversOfWritesCutShortGoAtTheNextWriteInTheirFolder) {
  const QString dir = NewTestDir();
  const QString user = dir + "/user.txt";
  WriteWholeFile(user, kOld);

  // A GIF export killed part way: its 6 MB new file stays, unlocked. An hour later...
  {
    TFaultChild child(TFaultChild::Write, dir + "/anim.gif", 6 << 20);
    ASSERT_TRUE(child.Ready()) << child.Why().toStdString();
    child.Kill();
  }
  const QStringList killed = leftoversOf(dir, "anim.gif");
  ASSERT_EQ(killed.size(), 1);
  EXPECT_TRUE(IsAtomicFileLeftoverName(QFile::encodeName(killed[0])));
  EXPECT_EQ(QFileInfo(dir + "/" + killed[0]).size(), 6 << 20);
  ASSERT_TRUE(SetFileAge(dir + "/" + killed[0], 3600));
  // ...beside one killed a moment ago, and one of another instance still writing (locked,
  // however old its time).
  {
    TFaultChild child(TFaultChild::Write, dir + "/young.gif", 1000);
    ASSERT_TRUE(child.Ready()) << child.Why().toStdString();
    child.Kill();
  }
  TFaultChild running(TFaultChild::Write, dir + "/running.gif", 1000);
  ASSERT_TRUE(running.Ready()) << running.Why().toStdString();
  ASSERT_EQ(leftoversOf(dir, "running.gif").size(), 1);
  ASSERT_TRUE(SetFileAge(dir + "/" + leftoversOf(dir, "running.gif")[0], 3600));

  // Old names that are not exactly ours, or not regular files, are never touched.
  const QStringList notOurs = {".anim.gif.new-abc", ".anim.gif.new-abcdefgh~", "anim.gif.new-abcdefgh",
                               ".anim.gif.new-abcd_fgh", ".anim.gif.old-abcdefgh"};
  for (const QString& n : notOurs) WriteWholeFile(dir + "/" + n, "x");
  ASSERT_EQ(::symlink(QFile::encodeName(user).constData(), QFile::encodeName(dir + "/.link.new-abcdefgh").constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/.fifo.new-abcdefgh").constData(), 0600), 0);
  ASSERT_TRUE(QDir().mkdir(dir + "/.dir.new-abcdefgh"));
  QStringList kept = notOurs;
  kept << ".link.new-abcdefgh" << ".fifo.new-abcdefgh" << ".dir.new-abcdefgh";
  for (const QString& n : kept) ASSERT_TRUE(SetFileAge(dir + "/" + n, 3600)) << n.toStdString();

  // The next file written in the folder (in this run) takes the old leftover away, and only it.
  QString error;
  ASSERT_TRUE(FinishesWithin(20000, [&] { EXPECT_TRUE(WriteFileAtomically(dir + "/frame1.png", "png", &error)) << error.toStdString(); },
                             "a write beside a FIFO"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/" + killed[0]));
  EXPECT_EQ(leftoversOf(dir, "young.gif").size(), 1);
  EXPECT_EQ(leftoversOf(dir, "running.gif").size(), 1);
  for (const QString& n : kept) EXPECT_TRUE(QFileInfo(dir + "/" + n).exists() || QFileInfo(dir + "/" + n).isSymLink()) << n.toStdString();
  EXPECT_EQ(ReadWholeFile(user), kOld);
}

TEST(AtomicFile, AbandonedFileOnlyWhenNoOneHoldsItsLockAndItIsOld) {
  // The lock file of an earlier version's preferences writer, held by a running instance:
  // kept, whatever its age; once that instance is gone (killed) and the file old: removed.
  const QString dir = NewTestDir();
  const QString lock = dir + "/preferences.ini.lock";
  TFaultChild holder(TFaultChild::Lock, lock);
  ASSERT_TRUE(holder.Ready()) << holder.Why().toStdString();
  ASSERT_TRUE(SetFileAge(lock, 3600));
  EXPECT_FALSE(RemoveAbandonedFile(lock));
  EXPECT_TRUE(QFileInfo::exists(lock));
  holder.Kill();
  ASSERT_TRUE(SetFileAge(lock, 60));  // young: kept
  EXPECT_FALSE(RemoveAbandonedFile(lock));
  ASSERT_TRUE(SetFileAge(lock, kLeftoverGraceSeconds + 1));
  EXPECT_TRUE(RemoveAbandonedFile(lock));
  EXPECT_FALSE(QFileInfo::exists(lock));
  EXPECT_FALSE(RemoveAbandonedFile(dir + "/missing.lock"));
}
