/*
 * Pins down the exact results of the application's helpers: time and size texts, sealed text,
 * random names, bitmap blending and stretching, folder lookup, version reading and the opening of
 * addresses. The value tests compare fixed input with literal results, so rounding and padding are
 * part of what they hold fixed. The data folder and shell tests work through state that outlives a
 * test: the test home on disk, the recorded message boxes and the installed opening steps. They
 * set that state first and clear or restore it at the end.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "app/crypto.h"
#include "app/errors.h"
#include "app/folders.h"
#include "app/play_time.h"
#include "app/program_info.h"
#include "app/random_name.h"
#include "app/size_text.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"
#include "image/bitmap_ops.h"
#include "support/testenv.h"

TEST(FormatPlayTime, Examples) {
  // The flag forces the hours field; without it the field appears from 3600000 ms on. 45296789 ms
  // is 45296 s and 789 ms, hence 12:34:56.789, and hours may grow past two digits.
  const struct { uint32_t ms; bool hours; const char* text; } cases[] = {
      {0, false, "00:00.000"},          {61005, false, "01:01.005"},       {599999, false, "09:59.999"},
      {3600000, false, "01:00:00.000"}, {45296789, false, "12:34:56.789"}, {360000000, false, "100:00:00.000"},
      {0, true, "00:00:00.000"},        {999, false, "00:00.999"},         {60000, false, "01:00.000"},
      {3599999, false, "59:59.999"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPlayTime(c.ms, c.hours), QString::fromLatin1(c.text)) << c.ms;
}

// Both units round down: 1048575 / 1024 is just under 1024 and gives 1023, and one byte more
// switches to megabytes with two decimals.
TEST(GIFSizeText, KilobytesAndMegabytes) {
  EXPECT_EQ(GIFSizeText(1023), "0 KB");
  EXPECT_EQ(GIFSizeText(1048575), "1023 KB");
  EXPECT_EQ(GIFSizeText(1048576), "1.00 MB");
  EXPECT_EQ(GIFSizeText(2621440), "2.50 MB");
}

TEST(Seal, RoundTripsAndRejectsBadText) {
  EXPECT_EQ(SealText(""), "");
  EXPECT_EQ(UnsealText(""), "");
  // Each sample is 8 UTF-16 units, or 16 bytes, which is exactly the 32 hex digits expected below.
  // The accented one is longer in UTF-8, so it shows that units are counted, not UTF-8 bytes.
  for (const char* t : {"00000033", "ABCDEFGH", "1234abcd", "\xc3\xa9t\xc3\xa9-\xc3\xa0-xx"}) {
    const QString text = QString::fromUtf8(t);
    const QString sealed = SealText(text);
    EXPECT_EQ(sealed.size(), 32) << t;
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(sealed).hasMatch()) << qPrintable(sealed);
    EXPECT_EQ(UnsealText(sealed), text);
    EXPECT_EQ(UnsealText(sealed.toLower() + "F"), text) << "either case; a lone last digit is ignored";
  }
  // A text that does not fill its block comes back with the NULs that filled it.
  EXPECT_EQ(UnsealText(SealText("abc")), QString("abc") + QString(5, QChar(0)));
  // The first text has the right length but a digit that is not hex; the second is valid hex but
  // only 15 bytes, short of a whole block.
  EXPECT_THROW(UnsealText(QString(31, 'A') + "G"), KcError);
  EXPECT_THROW(UnsealText(QString(30, 'A')), KcError);
}

TEST(RandomName, SymbolsAndLength) {
  EXPECT_EQ(RandomName(0), "");
  const QString n = RandomName(12);
  EXPECT_TRUE(QRegularExpression("^[A-Z0-9]{12}$").match(n).hasMatch()) << qPrintable(n);
  // Digits are twice as likely as letters: over many symbols about 20/46 are digits.
  const QString many = RandomName(46000);
  const auto digits = std::count_if(many.begin(), many.end(), [](QChar c) { return c.isDigit(); });
  // An even choice among 36 symbols would give 10/36, about 0.28, far outside the 0.02 allowed
  // around 0.435.
  EXPECT_NEAR(double(digits) / many.size(), 20.0 / 46.0, 0.02);
}

TEST(BlendBitmap, DividesBy256AndSkipsTheTransparentColour) {
  // The two formats store 3 and 4 bytes per pixel, so both pixel strides are covered.
  for (QImage::Format f : {QImage::Format_RGB888, QImage::Format_RGB32}) {
    QImage src(2, 1, f);
    src.setPixel(0, 0, qRgb(255, 255, 255));
    src.setPixel(1, 0, qRgb(0, 0, 255));
    QImage dst(3, 2, f);
    dst.fill(qRgb(100, 50, 0));
    BlendBitmap(src, dst, 1, 1, 255, 0x0000FF);  // pure blue is transparent
    EXPECT_EQ(dst.pixel(1, 1), qRgb(254, 254, 254)) << "255 x 255 div 256 darkens white";
    EXPECT_EQ(dst.pixel(2, 1), qRgb(100, 50, 0)) << "transparent source pixel";
    EXPECT_EQ(dst.pixel(0, 1), qRgb(100, 50, 0)) << "left of the source";

    QImage d2(2, 1, f);
    d2.fill(qRgb(200, 100, 10));
    BlendBitmap(src, d2, 0, 0, 0, 0);  // colour 0 is never transparent
    // The weights add up to 255 but the divisor is 256, so even a source weight of 0 darkens the
    // target: 200 x 255 / 256 is 199.
    EXPECT_EQ(d2.pixel(0, 0), qRgb(199, 99, 9));
    EXPECT_EQ(d2.pixel(1, 0), qRgb(199, 99, 9));

    QImage d3(2, 2, f);
    d3.fill(Qt::black);
    BlendBitmap(src, d3, -1, 1, 128, 0);  // half off the left edge: the rest is dropped
    // Source column 1 lands on target column 0: 255 x 128 / 256 is 127.5, cut to 127.
    EXPECT_EQ(d3.pixel(0, 1), qRgb(0, 0, 127));
    EXPECT_EQ(d3.pixel(1, 1), qRgb(0, 0, 0));
  }
}

TEST(StretchBitmap, RepeatsAndDropsPixelsWithoutAveraging) {
  QImage img(2, 2, QImage::Format_RGB888);
  img.setPixel(0, 0, qRgb(255, 0, 0));
  img.setPixel(1, 0, qRgb(0, 255, 0));
  img.setPixel(0, 1, qRgb(0, 0, 255));
  img.setPixel(1, 1, qRgb(255, 255, 255));
  StretchBitmap(img, 4, 3);
  ASSERT_EQ(img.size(), QSize(4, 3));
  EXPECT_EQ(img.format(), QImage::Format_RGB32);
  // The source index is rounded down: columns x * 2 / 4 give 0, 0, 1, 1 and rows y * 2 / 3 give 0,
  // 0, 1.
  const QRgb want[3][4] = {{qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 255, 0)},
                           {qRgb(255, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 255, 0)},
                           {qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 255, 255), qRgb(255, 255, 255)}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(img.pixel(x, y), want[y][x]) << x << "," << y;
  StretchBitmap(img, 1, 1);
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
  // A zero width yields a null image.
  EXPECT_EQ(StretchNearest(img, 0, 5).isNull(), true);
}

TEST(Folders, XdgPlacesAndProgramFolder) {
  EXPECT_TRUE(GetProgramFolder().endsWith('/'));
  EXPECT_TRUE(QFileInfo(GetProgramFolder() + QFileInfo(GetProgramFile()).fileName()).isExecutable());
  EXPECT_EQ(GetSpecialFolder(CSIDL_APPDATA), TestHome() + "/.local/share");
  EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOP), TestHome() + "/Desktop");
  EXPECT_EQ(GetSpecialFolder(CSIDL_PERSONAL), TestHome() + "/Documents");
  EXPECT_TRUE(GetTempFolder().endsWith('/'));
  EXPECT_EQ(GetSpecialFolder(3), "");
}

TEST(GetDataFolder, CreatesBothLevelsOrReportsEach) {
  QDir(TestHome() + "/.local").removeRecursively();  // an empty home
  ClearBoxes();
  EXPECT_EQ(KcpDataFolder(), TestHome() + "/.local/share/Morvane/kcp/");
  EXPECT_TRUE(QFileInfo(TestHome() + "/.local/share/Morvane/kcp").isDir());
  EXPECT_TRUE(RecordedBoxes().empty());

  // A file where the maker's folder belongs: both levels fail, one box each.
  QDir(TestHome() + "/.local/share/Morvane").removeRecursively();
  // A plain file holds the name, so the folder cannot be made, and the level below it has no
  // directory to go into.
  QFile f(TestHome() + "/.local/share/Morvane");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  KcpDataFolder();
  ASSERT_EQ(RecordedBoxes().size(), 2u);
  for (const auto& b : RecordedBoxes()) {
    EXPECT_EQ(b.Text, "Create directory error! Please contact the author!");
    EXPECT_EQ(b.Caption, "Error");
    EXPECT_EQ(b.Kind, TMsgKind::Error);
  }
  QFile::remove(TestHome() + "/.local/share/Morvane");
  ClearBoxes();
}

TEST(GetVersionText, ReadsTheEmbeddedRecord) {
  EXPECT_EQ(GetVersionText(GetProgramFile()), "3.2");
  EXPECT_EQ(GetVersionText(QString(KC_BINARY_DIR) + "/src/startup/kinoclip"), "3.2");
  EXPECT_EQ(GetVersionText("/bin/true"), "");
  EXPECT_EQ(GetVersionText("/nonexistent/file"), "");
  EXPECT_EQ(GetVersionText(QString(KC_SOURCE_DIR) + "/CMakeLists.txt"), "");
}

TEST(ShellOpen, TriesTheThreeStepsInOrder) {
  QStringList calls;
  const auto step = [&calls](const char* name, bool ok) {
    // The name and result are copied because they are parameters of the outer lambda, gone by the
    // time the step runs; the call list is shared by reference.
    return [&calls, name, ok](const QString& t) { calls << QString(name) + ":" + t; return ok; };
  };
  SetShellOpenSteps({step("desktop", false), step("xdg", true), step("browser", true)});
  ShellOpen(nullptr, "https://example.org/a b;$(x)");
  // The first success ends the chain, so the browser step is not called, and the space and shell
  // characters reach each step unchanged.
  EXPECT_EQ(calls, QStringList({"desktop:https://example.org/a b;$(x)", "xdg:https://example.org/a b;$(x)"}));
  calls.clear();
  SetShellOpenSteps({step("desktop", false), step("xdg", false), step("browser", false)});
  ShellOpen(nullptr, "/tmp/x.html");
  EXPECT_EQ(calls.size(), 3);
  // The installed steps refer to this test's local call list, so they must be replaced before it
  // goes out of scope.
  SetShellOpenSteps(DefaultShellOpenSteps());
}
