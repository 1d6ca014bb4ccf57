// The preview page of the animated GIF builder.
#include <QDir>
#include <QFile>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/folders.h"
#include "app/size_text.h"
#include "export/GIFPreviewPage.h"
#include "export/VLGIFForm.h"
#include "export/gif_builder_testutil.h"
#include "support/testenv.h"

// The name holds characters that HTML and URLs each treat specially. The page is then checked by
// fixed line index, so a line added to or taken from it shifts the checks after it.
TEST(GifPreview, PageLinesEncodingAndEscaping) {
  TShellOpenRecorder rec;
  const QString dir = NewTestDir();
  TVLGIF gif;
  gif.Loops = 3;
  gif.Delay = 150;
  gif.GIFWidth = 32;
  gif.GIFHeight = 240;
  const QString file = Write(gif, QStringLiteral("a <b>&c #1.gif"), {ColourFrame(32, 240, 0), ColourFrame(32, 240, 1)});
  const QString page = gif.MakeGIFPreview();
  EXPECT_TRUE(rec.Opened.isEmpty());  // opening it is the caller's part
  EXPECT_EQ(QFileInfo(page).fileName(), QStringLiteral("GIF-Preview.html"));
  EXPECT_TRUE(page.startsWith(GetTempFolder()));

  const QByteArray bytes = ReadAll(page);
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  ASSERT_TRUE(bytes.endsWith("</html>\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 49);
  // Equal counts mean that no LF stands without its CR.
  EXPECT_EQ(bytes.count("\n"), 49);
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 50);  // 49 lines and the empty rest after the last CR LF
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"")));
  EXPECT_EQ(lines[17], QStringLiteral("<table width=\"70%\" height=\"270\" align=\"center\">"));
  const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  // Three slashes are an empty host followed by an absolute path; a fourth would mean the path
  // itself began with two.
  EXPECT_TRUE(url.startsWith(QStringLiteral("file:///")) && !url.startsWith(QStringLiteral("file:////")));
  // A bare # would start a fragment and cut the link off before "1.gif", so it has to be %23. The
  // & is legal in a path and stays.
  EXPECT_TRUE(url.contains(QStringLiteral("%20%3Cb%3E&c%20%231.gif"))) << qPrintable(url);
  // Two encodings in order: percent-encoding for the URL, then HTML escaping for the attribute,
  // which turns the & left by the first into &amp;.
  EXPECT_EQ(lines[18], QStringLiteral("    <tr><td align=\"center\"><img src=\"%1\"></td></tr>").arg(url.toHtmlEscaped()));
  EXPECT_EQ(lines[23], QStringLiteral("        <td class=\"content\">%1</td>").arg(file.toHtmlEscaped()));
  EXPECT_TRUE(lines[23].contains(QStringLiteral("a &lt;b&gt;&amp;c #1.gif")));
  EXPECT_EQ(GIFSizeText(gif), GIFSizeText(QFileInfo(file).size()));
  EXPECT_EQ(lines[27], QStringLiteral("        <td class=\"content\">%1</td>").arg(GIFSizeText(QFileInfo(file).size())));
  EXPECT_EQ(lines[31], QStringLiteral("        <td class=\"content\">32  pixels</td>"));
  EXPECT_EQ(lines[35], QStringLiteral("        <td class=\"content\">240 Pixels</td>"));
  EXPECT_EQ(lines[39], QStringLiteral("        <td class=\"content\">3 times  (0 means loop forever)</td>"));
  EXPECT_EQ(lines[43], QStringLiteral("        <td class=\"content\">2</td>"));
  // A null QString equals an empty one, so this asks for a blank line.
  EXPECT_EQ(lines[46], QString());
  EXPECT_EQ(lines[48], QStringLiteral("</html>"));
  EXPECT_FALSE(bytes.contains("{{"));
  (void)dir;
}

TEST(GifPreview, PlaceholdersMatchWithoutCaseAndValuesAreNotReplacedAgain) {
  // The path contains a placeholder's own name. If values were filled in one after another over
  // the whole text, it would turn into "5 KB".
  const QStringList lines = GIFPreviewLines(QStringLiteral("/x/{{GIFSize}}.gif"), QStringLiteral("5 KB"), 10, 20, 0, 7);
  ASSERT_EQ(lines.size(), 49);
  EXPECT_EQ(lines[23], QStringLiteral("        <td class=\"content\">/x/{{GIFSize}}.gif</td>"));
  EXPECT_EQ(lines[18], QStringLiteral("    <tr><td align=\"center\"><img src=\"file:///x/%7B%7BGIFSize%7D%7D.gif\"></td></tr>"));
  EXPECT_EQ(lines[39], QStringLiteral("        <td class=\"content\">0 times  (0 means loop forever)</td>"));
}

TEST(GifPreview, PlantedFilesInTheTemporaryFolderAreNeverFollowed) {
  TShellOpenRecorder rec;
  // Someone has put a link where our private folder would be, pointing at a folder of theirs.
  const QString victim = NewTestDir(QStringLiteral("victim"));
  const QString usual = GetTempFolder() + QStringLiteral("kinoclip-%1").arg(getuid());
  // QFile::link fails on a name that exists, so a directory is cleared first, then a file or link.
  QDir(usual).removeRecursively();
  QFile::remove(usual);
  ASSERT_TRUE(QFile::link(victim, usual));
  TVLGIF gif;
  gif.GIFWidth = 8;
  gif.GIFHeight = 8;
  Write(gif, QStringLiteral("v.gif"), {ColourFrame(8, 8, 0)});
  const QString page = gif.MakeGIFPreview();
  // The added slash limits the match to that very folder; another one whose name merely begins the
  // same is accepted.
  EXPECT_FALSE(page.startsWith(usual + QLatin1Char('/')));
  EXPECT_TRUE(QDir(victim).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  struct stat st;
  // lstat does not follow links, so a link to a directory would fail the S_ISDIR check below.
  ASSERT_EQ(lstat(QFile::encodeName(QFileInfo(page).path()).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // 077 masks the group and other bits: mode 0700 gives 0, while 0755 would give 055.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // This removes the link and not the folder it points at, which frees the usual name for the
  // calls below.
  QFile::remove(usual);

  // Our own folder is used again and again, and the page is replaced each time.
  const QString p1 = gif.MakeGIFPreview();
  const QString p2 = gif.MakeGIFPreview();
  EXPECT_EQ(p1, usual + QStringLiteral("/GIF-Preview.html"));
  EXPECT_EQ(p1, p2);
}

TEST(GifPreview, ANameThatIsNotUtf8LinksToItsFile) {
  TShellOpenRecorder rec;
  TVLGIF gif;
  gif.GIFWidth = 8;
  gif.GIFHeight = 8;
  gif.AddFrame(ColourFrame(8, 8, 0));
  // Latin-1 bytes, as an older system or a copied disk leaves them.
  const QByteArray name = QFile::encodeName(NewTestDir()) + "/caf\xE9 #1.gif";
  // The byte E9 alone is not valid UTF-8, so the decoded name cannot be turned back into these
  // bytes; the exact name is handed over beside it.
  gif.GIFFileNameBytes = name;
  gif.GIFFileName = QFile::decodeName(name);
  ASSERT_TRUE(gif.SaveToDisk());
  struct stat st;
  // Plain stat takes the raw bytes, with no QString in between to change the name.
  ASSERT_EQ(::stat(name.constData(), &st), 0);
  EXPECT_EQ(qint64(st.st_size), gif.EncodedSize());

  const QString page = gif.MakeGIFPreview();
  const QStringList lines = QString::fromUtf8(ReadAll(page).mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 18);
  const QString prefix = QStringLiteral("    <tr><td align=\"center\"><img src=\"");
  ASSERT_TRUE(lines[18].startsWith(prefix)) << lines[18].toStdString();
  const QString src = lines[18].mid(prefix.size()).section(QLatin1Char('"'), 0, 0);
  // One byte gives one escape, %E9; the same letter in UTF-8 would be %C3%A9 and name a different
  // file.
  EXPECT_TRUE(src.endsWith(QStringLiteral("/caf%E9%20%231.gif"))) << src.toStdString();
  // The link, decoded as a browser decodes it, is the file's own name.
  ASSERT_TRUE(src.startsWith(QStringLiteral("file:///")));
  EXPECT_EQ(QByteArray::fromPercentEncoding(src.mid(7).toLatin1()), name);
  EXPECT_EQ(QUrl(src).isValid(), true);
}
