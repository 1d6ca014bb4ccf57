/*
 * Exercises TSettings, which reads its file while being constructed and writes it back while being
 * destroyed, so a test that checks the written file or its messages ends the object's block first.
 * Files are either written by TSettings itself or put together by makeFile from a plain stream,
 * which allows contents the writer would not produce. Later tests place odd things at the file's
 * name, flip bits, fill the disk or make the flush fail, then check values, bytes and leftover
 * names. Messages gather in a list shared between tests, so ClearBoxes has to run before a count
 * of RecordedBoxes means anything.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "app/crypto.h"
#include "app/CustomSettings.h"
#include "app/errors.h"
#include "app/kcp_common.h"
#include "app/keys.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {

QString hex(const uint8_t* p, int n) { return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), n).toHex()); }

// A settings file with any plain stream, enciphered and sealed as the writer does.
QByteArray makeFile(const QByteArray& plain, const TAESKey256& key = SettingsFileKey()) {
  // The true stream length goes into the trailer because the enciphered body is padded: 51 bytes
  // give "00000033", eight upper-case digits with leading zeros.
  const QString size = QStringLiteral("%1").arg(uint32_t(plain.size()), 8, 16, QLatin1Char('0')).toUpper();
  return AesEcbEncipher(plain, key) + SealText(size).toLatin1();
}

// The stream for untouched settings. Empty paths have no record in it, and 200 is stored as the
// 16-bit form 03 with its low byte first, c8 00.
const QByteArray kDefaultStream = QByteArray::fromHex(
    "54504630" "09" "5453657474696e6773" "00"
    "0c" "47726162496e74657276616c" "03" "c800"
    "10" "41646454696d6557617465726d61726b" "08"
    "0000");

}  // namespace

TEST(Settings, FirstRunWritesTheDefaultFileThatOpensslDeciphers) {
  ASSERT_EQ(kDefaultStream.size(), 51);
  const QString dir = NewTestDir();
  const QString path = dir + "/kcp.dat";
  {
    // No file exists yet, so these are the built-in defaults; the file read below appears only
    // when s is destroyed at the end of the block.
    TSettings s(path, SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200);
    EXPECT_FALSE(s.AddTimeWatermark);
    EXPECT_TRUE(s.OpenVideoFilePath.isEmpty());
    EXPECT_TRUE(s.SaveGIFFilePath.isEmpty());
    EXPECT_EQ(s.Version(), "3.2");
    EXPECT_EQ(s.SettingsStream(), kDefaultStream);
  }
  const QByteArray file = ReadWholeFile(path);
  // 51 stream bytes are padded to the next multiple of 16, which is 64, and the trailer adds 32
  // hexadecimal digits: 64 + 32 = 96.
  ASSERT_EQ(file.size(), 96);

  // Decipher the body with the openssl command line, independently of our code.
  WriteWholeFile(dir + "/body", file.left(64));
  QByteArray plain, err;
  // The body is filled up with zero bytes, not with openssl's own padding, so without -nopad
  // openssl would reject the last block. The 13 zeros checked below are that filling, 64 - 51.
  ASSERT_EQ(RunProgram("openssl", {"enc", "-d", "-aes-256-ecb", "-nopad", "-K", hex(SettingsFileKey().data(), 32),
                                   "-in", dir + "/body"}, &plain, &err), 0) << err.constData();
  EXPECT_EQ(plain.left(51), kDefaultStream);
  EXPECT_EQ(plain.mid(51), QByteArray(13, '\0'));

  // The trailer: AES-256-CBC of "00000033" in UTF-16LE.
  WriteWholeFile(dir + "/trailer", QByteArray::fromHex(file.right(32)));
  // Eight UTF-16 characters are exactly one 16-byte block, so the trailer has no padding either.
  ASSERT_EQ(RunProgram("openssl", {"enc", "-d", "-aes-256-cbc", "-nopad", "-K", hex(SealKey().data(), 32), "-iv",
                                   hex(SealIV().data(), 16), "-in", dir + "/trailer"}, &plain, &err), 0) << err.constData();
  // The explicit length of 16 is needed because the text holds zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(plain, QByteArray("0\0" "0\0" "0\0" "0\0" "0\0" "0\0" "3\0" "3\0", 16));
}

TEST(Settings, WriteThenReadGivesBackAllFourValues) {
  // The expected type goes with the shorter encoding: the accented path takes 19 bytes in UTF-8
  // against 34 in UTF-16, the second one 14 against 12. The short ASCII path has a type of its
  // own.
  const struct { const char* path; uint8_t type; } cases[] = {
      {"/home/jos\xc3\xa9/Vid\xc3\xa9os", 20},                        // accented: UTF-8
      {"/\xe6\x98\xa0\xe7\x94\xbb/\xe5\x8b\x95\xe7\x94\xbb", 18},   // mostly three-byte characters: UTF-16
      {"/home/user/videos", 6},
  };
  // One value for each integer width, used in step with the cases through k; a fourth case would
  // need a fourth interval.
  const int32_t intervals[] = {-100, 200, 70000};
  int k = 0;
  for (const auto& c : cases) {
    // The stream holds any text; the file round trip needs folders that exist, as folders
    // read from the file that are not folders are dropped.
    const QString text = QString::fromUtf8(c.path);
    const QString folder = NewTestDir() + text;
    ASSERT_TRUE(QDir().mkpath(folder + "/gif"));
    const QString path = NewTestDir() + "/kcp.dat";
    QByteArray stream;
    {
      TSettings s(path, SettingsFileKey());
      s.GrabInterval = intervals[k++];
      s.OpenVideoFilePath = text;
      s.SaveGIFFilePath = text + "/gif";
      s.AddTimeWatermark = true;
      stream = s.SettingsStream();
      // A property name is preceded by its length, 0x11 = 17 letters here, and followed by the
      // type byte of its value.
      const QByteArray rec = QByteArray("\x11OpenVideoFilePath") + char(c.type);
      EXPECT_TRUE(stream.contains(rec)) << c.path;
      // Swapped in after the stream was taken and before s is destroyed, so the file gets folders
      // that exist and the reader keeps them.
      s.OpenVideoFilePath = folder;
      s.SaveGIFFilePath = folder + "/gif";
    }
    TSettings r(path, SettingsFileKey());
    EXPECT_EQ(r.GrabInterval, intervals[k - 1]);
    EXPECT_EQ(r.OpenVideoFilePath, folder);
    EXPECT_EQ(r.SaveGIFFilePath, folder + "/gif");
    EXPECT_TRUE(r.AddTimeWatermark);
    // Emptied first, so that the path found afterwards can only come from the stream.
    // ReadSettingsStream gives back the text even where no such folder exists; the folder check
    // shows only when reading the file.
    r.OpenVideoFilePath.clear();
    r.ReadSettingsStream(stream);
    EXPECT_EQ(r.OpenVideoFilePath, text);
    EXPECT_EQ(r.SaveGIFFilePath, text + "/gif");
  }
  // The smallest integer form: 8-bit, 16-bit, 32-bit.
  TSettings s(NewTestDir() + "/kcp.dat", SettingsFileKey());
  s.GrabInterval = 127;
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x02\x7f")));
  s.GrabInterval = -32768;
  // The length is given because of the zero byte: 12 letters, the type and 2 value bytes make 15.
  // -32768 is the lowest value that fits 16 bits; 32768 below is the first above them and takes 4
  // bytes, so 17.
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x03\x00\x80", 15)));
  s.GrabInterval = 32768;
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x04\x00\x80\x00\x00", 17)));
  // A long ASCII text is type 12.
  s.OpenVideoFilePath = QString(300, 'a');
  // 300 is 0x12c, stored in four bytes with the lowest first: 2c 01 00 00. The name (17), the type
  // (1) and this length (4) make the 22 bytes compared.
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("OpenVideoFilePath\x0c\x2c\x01\x00\x00", 22)));
}

TEST(Settings, DamagedFilesGiveTheDefaults) {
  TSettings ref(NewTestDir() + "/kcp.dat", SettingsFileKey());
  ref.GrabInterval = 500;
  ref.AddTimeWatermark = true;
  const QString videos = NewTestDir("videos");
  ref.OpenVideoFilePath = videos;
  const QByteArray stream = ref.SettingsStream();
  const QByteArray good = makeFile(stream);
  // One changed key bit is enough: the file is well formed and its trailer valid, but the body
  // deciphers to something that is no stream.
  TAESKey256 foreign = SettingsFileKey();
  foreign[0] ^= 1;

  // The digit is swapped for another valid one, and for B if it was already A, so the trailer
  // surely changes yet remains hexadecimal. The next case covers a character that is no digit.
  QByteArray alteredTrailer = good;
  alteredTrailer[good.size() - 5] = alteredTrailer[good.size() - 5] == 'A' ? 'B' : 'A';
  QByteArray notHex = good;
  notHex[good.size() - 1] = 'Z';
  // Cut after the OpenVideoFilePath record: the path read before the failure stays.
  const qsizetype cut = stream.indexOf(videos.toUtf8()) + videos.toUtf8().size();

  // keepsPath depends on where reading stops: the renamed GrabInterval stops it before the path is
  // reached, the bad AddTimeWatermark value only after. GrabInterval and AddTimeWatermark must
  // show their defaults in all cases, even if a good record came before the failure. Dropping one
  // byte at the end of the body breaks the multiple of 16, and the last case seals a size of
  // 0x1000 = 4096, more than the body holds.
  const struct { const char* what; QByteArray file; bool keepsPath; } cases[] = {
      {"altered trailer", alteredTrailer, false},
      {"trailer not hexadecimal", notHex, false},
      {"under 32 bytes", good.left(31), false},
      {"body not a multiple of 16", good.left(good.size() - 33) + good.right(32), false},
      {"foreign key", makeFile(stream, foreign), false},
      {"truncated stream", makeFile(stream.left(cut)), true},
      {"wrong signature", makeFile("TPF1" + stream.mid(4)), false},
      {"unknown property", makeFile(QByteArray(stream).replace("GrabInterval", "GrabIntervaX")), false},
      {"wrong value form", makeFile(QByteArray(stream).replace(QByteArray("AddTimeWatermark\x09"), QByteArray("AddTimeWatermark\x02\x01"))), true},
      {"size larger than body", makeFile(stream).left(good.size() - 32) + SealText("00001000").toLatin1(), false},
  };
  for (const auto& c : cases) {
    const QString path = NewTestDir() + "/kcp.dat";
    WriteWholeFile(path, c.file);
    TSettings s(path, SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200) << c.what;
    EXPECT_FALSE(s.AddTimeWatermark) << c.what;
    EXPECT_EQ(s.OpenVideoFilePath, c.keepsPath ? videos : "") << c.what;
  }
  // The good file reads back, and a damaged one is rewritten at the end.
  const QString path = NewTestDir() + "/kcp.dat";
  WriteWholeFile(path, good);
  { TSettings s(path, SettingsFileKey()); EXPECT_EQ(s.GrabInterval, 500); }
  WriteWholeFile(path, alteredTrailer);
  { TSettings s(path, SettingsFileKey()); }
  // 96 bytes is the size of the default file, so the damaged one was replaced and its path is
  // gone.
  EXPECT_EQ(ReadWholeFile(path).size(), 96);
}

TEST(Settings, WriteFailuresAreReportedOnceAndKeepTheOldFile) {
  ClearBoxes();
  // The folder cannot be created: a regular file stands where it belongs.
  const QString dir = NewTestDir();
  // With a regular file named "blocker", no folder can be made below it, so the write at
  // destruction fails before a file is even opened.
  WriteWholeFile(dir + "/blocker", "x");
  { TSettings s(dir + "/blocker/kcp/kcp.dat", SettingsFileKey()); }
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "CANNOT Create DAT File, contact author!");
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Error");
  ClearBoxes();

  // The folder exists but the file cannot be written: a folder has its name.
  QDir().mkpath(dir + "/kcp.dat");
  { TSettings s(dir + "/kcp.dat", SettingsFileKey()); }
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Caption, "Error");
  EXPECT_TRUE(RecordedBoxes()[0].Text.contains("kcp.dat"));
  ClearBoxes();

  // No temporary files are left beside a successful write.
  const QString ok = NewTestDir();
  { TSettings s(ok + "/kcp.dat", SettingsFileKey()); }
  // Hidden names are listed too, or a leftover whose name starts with a dot would go unnoticed.
  EXPECT_EQ(QDir(ok).entryList(QDir::Files | QDir::Hidden), QStringList({"kcp.dat"}));
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST(Settings, EmptyFileNameIsAnError) {
  ClearBoxes();
  {
    TSettings s("", SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200);
    // Direct calls pass the error on to the caller as KcError. The single box counted below covers
    // the whole life of s, so these two throws and the destruction must not add up to a second
    // message.
    EXPECT_THROW(s.ReadSettingsFromFile(), KcError);
    EXPECT_THROW(s.WriteSettingsToFile(), KcError);
  }
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Settings File");
  ClearBoxes();
}

namespace {
// A settings file with every value set, its folders existing ones.
QByteArray fullFile(const QString& videos, const QString& gifs) {
  TSettings s(NewTestDir() + "/scratch.dat", SettingsFileKey());
  s.GrabInterval = 500;
  s.AddTimeWatermark = true;
  s.OpenVideoFilePath = videos;
  s.SaveGIFFilePath = gifs;
  QByteArray f = makeFile(s.SettingsStream());
  // f is already complete; clearing the paths affects only scratch.dat, which s still writes when
  // it goes out of scope.
  s.OpenVideoFilePath.clear();
  s.SaveGIFFilePath.clear();
  return f;
}
QStringList namesIn(const QString& dir) {
  // QDir::System is what makes pipes, devices and dangling links appear; without it they would be
  // missing from the list.
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
}  // namespace

namespace {
// Whatever stands at kcp.dat's name: the defaults come at once (nothing blocks, nothing is
// read without end), and at the end whatever is not a plain file is left as it was, with a
// message that says why. Reason empty: the file is (re)written.
void ExpectOnlyARegularFileIsUsed(const TNotARegularFile& c) {
  const QString dir = NewTestDir();
  const QString path = dir + "/kcp.dat";
  const QByteArray name = QFile::encodeName(path);
  ASSERT_TRUE(c.Make(name)) << c.What << ": " << std::strerror(errno);
  struct stat before;
  // lstat looks at the name itself. With stat a link would be followed, and its replacement by a
  // file could be missed.
  ASSERT_EQ(::lstat(name.constData(), &before), 0);
  ClearBoxes();
  // s is also destroyed inside the timed function, so the limit covers the write as well as the
  // read.
  ASSERT_TRUE(FinishesWithin(20000, [&] {
    TSettings s(path, SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200) << c.What;
    EXPECT_FALSE(s.AddTimeWatermark) << c.What;
    EXPECT_TRUE(s.OpenVideoFilePath.isEmpty()) << c.What;
  }, c.What));
  struct stat after;
  ASSERT_EQ(::lstat(name.constData(), &after), 0);
  if (*c.Reason) {
    ASSERT_EQ(RecordedBoxes().size(), 1u) << c.What;
    EXPECT_EQ(RecordedBoxes()[0].Text, "The settings file " + path + " could not be written: " + c.Reason + ".");
    // The same inode and mode show that the entry was neither replaced nor recreated as another
    // kind of file.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.What;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.What;
  } else {
    EXPECT_TRUE(RecordedBoxes().empty()) << c.What;
    EXPECT_EQ(after.st_size, 96) << c.What;
  }
  EXPECT_EQ(namesIn(dir), QStringList({"kcp.dat"})) << c.What;
}
}  // namespace

TEST(Settings, OnlyARegularFileIsReadAndWritten) {
  const QString elsewhere = NewTestDir();
  // A valid file with an interval of 500, so following a link to it would show up as a value other
  // than the default 200.
  const QByteArray other = fullFile(elsewhere, elsewhere);
  WriteWholeFile(elsewhere + "/other.dat", other);
  std::vector<TNotARegularFile> cases = NotRegularFiles(elsewhere + "/other.dat");
  // The cases that need root run in ADeviceAtTheNameIsLeftAlone, which can be skipped without
  // losing the ones here.
  TakeRootOnly(cases);
  cases.push_back(
      {"file over the size bound", [&](const QByteArray& n) {
         QFile f(QFile::decodeName(n));
         // Zeros in front bring the file to exactly kMaxSettingsFileSize + 1 bytes, one over the
         // bound, while its end is still that of a valid file.
         return f.open(QIODevice::WriteOnly) && f.write(QByteArray(kMaxSettingsFileSize + 1 - other.size(), '\0') + other) > 0;
       }, ""});
  for (const auto& c : cases) ExpectOnlyARegularFileIsUsed(c);
  EXPECT_EQ(ReadWholeFile(elsewhere + "/other.dat"), other) << "the link's target is never written";
}

TEST(Settings, ADeviceAtTheNameIsLeftAlone) {
  std::vector<TNotARegularFile> cases = NotRegularFiles(NewTestDir() + "/other.dat");
  for (const auto& c : TakeRootOnly(cases)) {
    const QByteArray probe = QFile::encodeName(NewTestDir() + "/probe");
    // Tried in a separate folder first, so that lacking the rights leads to a skip and not to a
    // failure inside the check.
    if (!c.Make(probe)) GTEST_SKIP() << c.What << " cannot be made here (" << std::strerror(errno) << "); mknod needs root";
    ExpectOnlyARegularFileIsUsed(c);
  }
}

TEST(Settings, FoldersReadBackOnlyWhenTheyAreFolders) {
  const QString base = NewTestDir();
  QDir().mkpath(base + "/videos");
  WriteWholeFile(base + "/a-file", "x");
  const struct {
    QString folder;
    bool kept;
  } cases[] = {
      {base + "/videos", true},
      {base + "/gone", false},
      {"videos", false},                 // not absolute
      {base + "/a-file", false},         // not a folder
      {base + "/vid\x01eos", false},     // a control character
      {base + "/vid\uFFFDeos", false},   // bytes that were not text (no such folder)
      {QString(QChar(0xD800)) + "/x", false},  // broken UTF-16
  };
  for (const auto& c : cases) {
    const QString path = NewTestDir() + "/kcp.dat";
    {
      TSettings s(NewTestDir() + "/kcp.dat", SettingsFileKey());
      s.OpenVideoFilePath = c.folder;
      s.SaveGIFFilePath = c.folder;
      s.GrabInterval = 300;
      // makeFile puts the folder text into the file unchecked, so the reader alone decides. The
      // path lies in another folder than the file of s, whose destruction therefore does not
      // overwrite it.
      WriteWholeFile(path, makeFile(s.SettingsStream()));
      s.OpenVideoFilePath.clear();
      s.SaveGIFFilePath.clear();
    }
    TSettings r(path, SettingsFileKey());
    EXPECT_EQ(r.OpenVideoFilePath, c.kept ? c.folder : QString()) << c.folder.toStdString();
    EXPECT_EQ(r.SaveGIFFilePath, c.kept ? c.folder : QString()) << c.folder.toStdString();
    EXPECT_EQ(r.GrabInterval, 300) << "the other values stay";
  }
}

TEST(Settings, EveryBitFlipGivesExistingFoldersOrNone) {
  // The cipher carries no integrity check, so some damaged files read as streams; the
  // dialogs must still never start in a folder that is not one.
  const QString videos = NewTestDir("videos");
  const QString gifs = NewTestDir("gifs");
  const QByteArray good = fullFile(videos, gifs);
  const QString path = NewTestDir() + "/kcp.dat";
  // Over a thousand files are written back here; their flush to the disk proves nothing.
  TSkippedSync skipped;
  // Counts the paths that came through, up to two per file. Were it zero, the loop would have
  // checked nothing.
  int readable = 0;
  for (qsizetype bit = 0; bit < good.size() * 8; ++bit) {
    QByteArray damaged = good;
    // Bits count from the lowest of each byte: bit 13 is in byte 1 with mask 1 << 5. In ECB mode a
    // flip in the body spoils just its own 16-byte block, so paths in other blocks can survive.
    damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
    WriteWholeFile(path, damaged);
    TSettings s(path, SettingsFileKey());
    for (const QString& f : {s.OpenVideoFilePath, s.SaveGIFFilePath}) {
      if (f.isEmpty()) continue;
      ++readable;
      EXPECT_TRUE(QFileInfo(f).isDir() && QFileInfo(f).isAbsolute()) << "bit " << bit << ": " << f.toStdString();
    }
    s.OpenVideoFilePath.clear();  // nothing of this is worth writing back
  }
  EXPECT_GT(readable, 0) << "some flips leave the folders readable";
}

TEST(Settings, FullDiskKeepsTheOldFileByteForByte) {
  TSmallFileSystem fs(64 * 1024);
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  const QString path = fs.Path() + "/kcp.dat";
  // The mounted folder itself serves as both paths, as it surely exists when the file is read. The
  // old file must be stored before Fill takes the remaining space.
  const QByteArray old = fullFile(fs.Path(), fs.Path());
  WriteWholeFile(path, old);
  fs.Fill();
  ClearBoxes();
  {
    TSettings s(path, SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 500);
    s.GrabInterval = 900;  // a change that cannot be stored
  }
  EXPECT_EQ(ReadWholeFile(path), old);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "The settings file " + path + " could not be written: No space left on device.");
  // "filler" comes from Fill; any further name would be a partly written file left behind.
  EXPECT_EQ(namesIn(fs.Path()), QStringList({"filler", "kcp.dat"}));
}

TEST(Settings, FailedFlushToDiskKeepsTheOldFile) {
  const QString dir = NewTestDir();
  const QString path = dir + "/kcp.dat";
  const QByteArray old = fullFile(dir, dir);
  WriteWholeFile(path, old);
  ClearBoxes();
  {
    // Declared before s and so destroyed after it: the flush still fails while the destructor of s
    // writes.
    TFailingSync failing(EIO);
    TSettings s(path, SettingsFileKey());
    // Makes the new content differ from the old, so that equal bytes below prove the old file was
    // kept.
    s.GrabInterval = 900;
  }
  EXPECT_EQ(ReadWholeFile(path), old);
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "The settings file " + path + " could not be written: Input/output error.");
  EXPECT_EQ(namesIn(dir), QStringList({"kcp.dat"}));
}
