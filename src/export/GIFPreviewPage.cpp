// The HTML page that shows a finished animation with its facts.
#include "export/GIFPreviewPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringView>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "app/atomic_file.h"
#include "app/errors.h"
#include "app/folders.h"
#include "app/size_text.h"
#include "export/VLGIFForm.h"

namespace {

const char* const kPreviewTemplate[49] = {
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">",
    "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
    "<head>",
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />",
    "<meta http-equiv=\"expires\" content=\"0\" />",
    "<meta http-equiv=\"cache-control\" content=\"no-cache\" />",
    "<meta http-equiv=\"pragma\" content=\"no-cache\" />",
    "<title>GIF Image Preview</title>",
    "<style>",
    "body {background-color:#EAF2EE; font-family: Tahoma, Helvetica, sans-serif; font-size: 14px; color: #555555; line-height: 200%;}",
    "table {background-color: #EAF2EE; border: 3px solid #D3E0DC; border-spacing: 2px;}",
    ".title { text-align:right; font-weight: bold; width: 200px; background-color: #D3E0DC; padding-right: 10px;}",
    ".content { text-align: left; background-color: #D3E0DC; padding-left: 10px;}",
    ".style1 {color: #FF0000; font-size: 16px;}",
    "</style>",
    "</head>",
    "<body>",
    "<table width=\"70%\" height=\"{{GIFTableName}}\" align=\"center\">",
    "    <tr><td align=\"center\"><img src=\"file:///{{GIFName}}\"></td></tr>",
    "</table><br />",
    "<table width=\"70%\" align=\"center\">",
    "    <tr>",
    "        <td class=\"title\">File Name:</td>",
    "        <td class=\"content\">{{GIFName}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">File Size:</td>",
    "        <td class=\"content\">{{GIFSize}}</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Width:</td>",
    "        <td class=\"content\">{{GIFWidth}}  pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">GIF Height:</td>",
    "        <td class=\"content\">{{GIFHeight}} Pixels</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Loop:</td>",
    "        <td class=\"content\">{{GIFLoops}} times  (0 means loop forever)</td>",
    "    </tr>",
    "    <tr>",
    "        <td class=\"title\">Total Frames:</td>",
    "        <td class=\"content\">{{GIFTotalFrames}}</td>",
    "    </tr>",
    "</table>",
    "",
    "</body>",
    "</html>",
};

}  // namespace

QStringList GIFPreviewLines(const QString& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount) {
  return GIFPreviewLines(QFile::encodeName(gifFileName), sizeText, width, height, loops, frameCount);
}

QString LocalFileUrl(const QByteArray& path) {
  QByteArray absolute = path;
  if (!absolute.startsWith('/')) absolute = QFile::encodeName(QDir::currentPath()) + '/' + absolute;
  // The file system's bytes, percent-encoded, so a name that is not UTF-8 still leads to
  // its file; the characters a URL path may carry as they are stay as they are.
  return QStringLiteral("file://") + QString::fromLatin1(absolute.toPercentEncoding("/!$&'()*+,;=:@"));
}

QStringList GIFPreviewLines(const QByteArray& gifFileName, const QString& sizeText, int32_t width, int32_t height,
                            int32_t loops, int frameCount) {
  // The picture's source is the file's URL (percent-encoded bytes, one "file://" before
  // the absolute path); the name shown is escaped, so no file name can add markup.
  const QString url = LocalFileUrl(gifFileName).toHtmlEscaped();
  const QString shown = QFile::decodeName(gifFileName).toHtmlEscaped();
  const struct {
    const char* key;
    QString value;
  } values[] = {
      {"file:///{{GIFName}}", url},
      {"{{GIFTableName}}", QString::number(qint64(height) + 30)},
      {"{{GIFName}}", shown},
      {"{{GIFSize}}", sizeText.toHtmlEscaped()},
      {"{{GIFWidth}}", QString::number(width)},
      {"{{GIFHeight}}", QString::number(height)},
      {"{{GIFLoops}}", QString::number(loops)},
      {"{{GIFTotalFrames}}", QString::number(frameCount)},
  };
  QStringList lines;
  // One pass over each template line: a value put in is never searched again.
  for (const char* t : kPreviewTemplate) {
    const QString tl = QString::fromUtf8(t);
    QString line;
    for (qsizetype i = 0; i < tl.size();) {
      bool hit = false;
      for (const auto& v : values) {
        const QLatin1String key(v.key);
        if (QStringView(tl).mid(i).startsWith(key, Qt::CaseInsensitive)) {
          line += v.value;
          i += key.size();
          hit = true;
          break;
        }
      }
      if (!hit) line += tl[i++];
    }
    lines << line;
  }
  return lines;
}

QString GIFPreviewFolder() {
  const QString base = GetTempFolder();
  const QByteArray dir = QFile::encodeName(base + QStringLiteral("kinoclip-%1").arg(getuid()));
  // Ours only when it is a real folder (not a link), owned by us and closed to others.
  const auto ours = [](const QByteArray& p) {
    struct stat st;
    return lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
  };
  if (mkdir(dir.constData(), 0700) == 0 || (errno == EEXIST && ours(dir))) {
    if (ours(dir)) return QFile::decodeName(dir) + QLatin1Char('/');
  }
  // The usual name is taken by something that is not ours: a new private folder instead.
  QByteArray tmpl = QFile::encodeName(base + QStringLiteral("kinoclip-XXXXXX"));
  if (mkdtemp(tmpl.data())) return QFile::decodeName(tmpl) + QLatin1Char('/');
  throw KcError(QCoreApplication::translate("TVLGIF", "No private folder for the preview page could be made in %1.").arg(QDir::toNativeSeparators(base)));
}

QString GIFSizeText(TVLGIF& GIF) { return GIFSizeText(GIF.EncodedSize()); }

QString TVLGIF::MakeGIFPreview() {
  const QString page = GIFPreviewFolder() + QStringLiteral("GIF-Preview.html");
  const QStringList lines = GIFPreviewLines(NativeGIFFileName(), GIFSizeText(*this), GIFWidth, GIFHeight, Loops, FrameCount());
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& l : lines) bytes += l.toUtf8() + "\r\n";
  TAtomicFile file(page);
  if (!file.Open() || !file.Write(bytes) || !file.Commit())
    throw KcError(QCoreApplication::translate("TVLGIF", "The preview page %1 could not be written: %2.").arg(QDir::toNativeSeparators(page), file.ErrorString()));
  return page;
}
