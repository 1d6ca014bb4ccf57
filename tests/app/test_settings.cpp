/*
 * Drives the settings object through real files and checks the exact bytes it leaves. Constructing
 * a TSettings reads the file, and destroying it writes the file back, so the inner braces decide
 * when kcp.dat changes and must close before a test looks at it. A file is an enciphered property
 * stream followed by a 32-character sealed trailer that holds the stream's length. Write errors at
 * destruction end up in a list of recorded message boxes that outlives the objects, so tests that
 * count boxes clear it first.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include "app/kcp_common.h"
#include "support/testenv.h"

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  // A file that cannot be opened gives the same empty array as an empty file, so callers compare
  // size or content.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  // ASSERT_TRUE returns from the function it stands in, so this helper must stay void, and a
  // failure here does not stop the calling test.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(data);
}
QString hex(const uint8_t* p, int n) { return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(p), n).toHex()); }

// A settings file with any plain stream, enciphered and sealed as the writer does.
QByteArray makeFile(const QByteArray& plain, const TAESKey256& key = SettingsFileKey()) {
  // The sealed length is that of the plain stream before padding, as eight uppercase hex digits:
  // 51 bytes give "00000033".
  const QString size = QStringLiteral("%1").arg(uint32_t(plain.size()), 8, 16, QLatin1Char('0')).toUpper();
  return AesEcbEncipher(plain, key) + SealText(size).toLatin1();
}

// Signature, class name and empty object name, then GrabInterval as a 16-bit little-endian 200 (c8
// 00) and AddTimeWatermark as false (08); two zero bytes close the lists. The empty paths have no
// record.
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
    TSettings s(path, SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200);
    EXPECT_FALSE(s.AddTimeWatermark);
    EXPECT_TRUE(s.OpenVideoFilePath.isEmpty());
    EXPECT_TRUE(s.SaveGIFFilePath.isEmpty());
    EXPECT_EQ(s.Version(), "3.2");
    EXPECT_EQ(s.SettingsStream(), kDefaultStream);
  }
  const QByteArray file = readAll(path);
  // 51 stream bytes padded to 64, plus one 16-byte trailer block written as 32 hex characters.
  ASSERT_EQ(file.size(), 96);

  // Decipher the body with the openssl command line, independently of our code.
  writeAll(dir + "/body", file.left(64));
  QByteArray plain, err;
  // Without -nopad openssl would look for its own padding and reject the zero fill that is checked
  // below.
  ASSERT_EQ(RunProgram("openssl", {"enc", "-d", "-aes-256-ecb", "-nopad", "-K", hex(SettingsFileKey().data(), 32),
                                   "-in", dir + "/body"}, &plain, &err), 0) << err.constData();
  EXPECT_EQ(plain.left(51), kDefaultStream);
  EXPECT_EQ(plain.mid(51), QByteArray(13, '\0'));

  // The trailer: AES-256-CBC of "00000033" in UTF-16LE.
  writeAll(dir + "/trailer", QByteArray::fromHex(file.right(32)));
  ASSERT_EQ(RunProgram("openssl", {"enc", "-d", "-aes-256-cbc", "-nopad", "-K", hex(SealKey().data(), 32), "-iv",
                                   hex(SealIV().data(), 16), "-in", dir + "/trailer"}, &plain, &err), 0) << err.constData();
  // The literal is split after each \0 because a digit right behind it would be read as part of
  // the octal escape; the explicit 16 keeps the embedded zeros.
  EXPECT_EQ(plain, QByteArray("0\0" "0\0" "0\0" "0\0" "0\0" "0\0" "3\0" "3\0", 16));
}

TEST(Settings, WriteThenReadGivesBackAllFourValues) {
  // The middle path takes 14 bytes in UTF-8 but 12 in UTF-16; the accented one takes 19 against
  // 34.
  const struct { const char* path; uint8_t type; } cases[] = {
      {"/home/jos\xc3\xa9/Vid\xc3\xa9os", 20},                        // accented: UTF-8
      {"/\xe6\x98\xa0\xe7\x94\xbb/\xe5\x8b\x95\xe7\x94\xbb", 18},   // mostly three-byte characters: UTF-16
      {"/home/user/videos", 6},
  };
  // One value per path, chosen to need 8, 16 and 32 bits in turn.
  const int32_t intervals[] = {-100, 200, 70000};
  int k = 0;
  for (const auto& c : cases) {
    const QString path = NewTestDir() + "/kcp.dat";
    const QString folder = QString::fromUtf8(c.path);
    {
      TSettings s(path, SettingsFileKey());
      s.GrabInterval = intervals[k++];
      s.OpenVideoFilePath = folder;
      s.SaveGIFFilePath = folder + "/gif";
      s.AddTimeWatermark = true;
      const QByteArray stream = s.SettingsStream();
      // \x11 is 17, the length of the property name; the type byte follows the name directly.
      const QByteArray rec = QByteArray("\x11OpenVideoFilePath") + char(c.type);
      EXPECT_TRUE(stream.contains(rec)) << c.path;
    }
    TSettings r(path, SettingsFileKey());
    EXPECT_EQ(r.GrabInterval, intervals[k - 1]);
    EXPECT_EQ(r.OpenVideoFilePath, folder);
    EXPECT_EQ(r.SaveGIFFilePath, folder + "/gif");
    EXPECT_TRUE(r.AddTimeWatermark);
  }
  // The smallest integer form: 8-bit, 16-bit, 32-bit.
  TSettings s(NewTestDir() + "/kcp.dat", SettingsFileKey());
  s.GrabInterval = 127;
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x02\x7f")));
  s.GrabInterval = -32768;
  // The length is given because the value holds a zero byte: 12 for the name, 1 for the type, 2
  // for the value.
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x03\x00\x80", 15)));
  s.GrabInterval = 32768;
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("GrabInterval\x04\x00\x80\x00\x00", 17)));
  // A long ASCII text is type 12.
  s.OpenVideoFilePath = QString(300, 'a');
  // 300 is 0x12c, stored as the four-byte little-endian length 2c 01 00 00.
  EXPECT_TRUE(s.SettingsStream().contains(QByteArray("OpenVideoFilePath\x0c\x2c\x01\x00\x00", 22)));
}

TEST(Settings, DamagedFilesGiveTheDefaults) {
  TSettings ref(NewTestDir() + "/kcp.dat", SettingsFileKey());
  ref.GrabInterval = 500;
  ref.AddTimeWatermark = true;
  ref.OpenVideoFilePath = "/videos";
  const QByteArray stream = ref.SettingsStream();
  const QByteArray good = makeFile(stream);
  TAESKey256 foreign = SettingsFileKey();
  // One flipped bit is enough: the trailer stays valid, but the body deciphers to something that
  // is no stream.
  foreign[0] ^= 1;

  QByteArray alteredTrailer = good;
  // Swapping between A and B guarantees a change while the trailer stays valid hexadecimal, so
  // this case differs from the next one.
  alteredTrailer[good.size() - 5] = alteredTrailer[good.size() - 5] == 'A' ? 'B' : 'A';
  QByteArray notHex = good;
  notHex[good.size() - 1] = 'Z';
  // Cut after the OpenVideoFilePath record: the path read before the failure stays.
  const qsizetype cut = stream.indexOf("/videos") + 7;

  // The first four cases break the container. Those built with makeFile on a changed stream carry
  // a matching length, so the stream reader itself has to fail. The last case seals 0x1000, 4096
  // bytes, over a much shorter body.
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
    writeAll(path, c.file);
    TSettings s(path, SettingsFileKey());
    // GrabInterval precedes the path in the stream, so in the cases that keep the path it was
    // already read as 500; a failure must set it back to 200.
    EXPECT_EQ(s.GrabInterval, 200) << c.what;
    EXPECT_FALSE(s.AddTimeWatermark) << c.what;
    EXPECT_EQ(s.OpenVideoFilePath, c.keepsPath ? "/videos" : "") << c.what;
  }
  // The good file reads back, and a damaged one is rewritten at the end.
  const QString path = NewTestDir() + "/kcp.dat";
  writeAll(path, good);
  { TSettings s(path, SettingsFileKey()); EXPECT_EQ(s.GrabInterval, 500); }
  writeAll(path, alteredTrailer);
  { TSettings s(path, SettingsFileKey()); }
  // 96 is the size of a file with defaults; the damaged one was longer because it held a path.
  EXPECT_EQ(readAll(path).size(), 96);
}

TEST(Settings, WriteFailuresAreReportedOnceAndKeepTheOldFile) {
  ClearBoxes();
  // The folder cannot be created: a regular file stands where it belongs.
  const QString dir = NewTestDir();
  // No folder can be made below a regular file, whatever rights the test runs with.
  writeAll(dir + "/blocker", "x");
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
  // Hidden files are listed too, since a leftover with a leading dot would otherwise go unnoticed.
  EXPECT_EQ(QDir(ok).entryList(QDir::Files | QDir::Hidden), QStringList({"kcp.dat"}));
  EXPECT_TRUE(RecordedBoxes().empty());
}

TEST(Settings, EmptyFileNameIsAnError) {
  ClearBoxes();
  {
    TSettings s("", SettingsFileKey());
    EXPECT_EQ(s.GrabInterval, 200);
    // Direct calls throw, while construction and destruction let no exception out; the whole scope
    // yields a single box.
    EXPECT_THROW(s.ReadSettingsFromFile(), KcError);
    EXPECT_THROW(s.WriteSettingsToFile(), KcError);
  }
  ASSERT_EQ(RecordedBoxes().size(), 1u);
  EXPECT_EQ(RecordedBoxes()[0].Text, "No Settings File");
  ClearBoxes();
}
