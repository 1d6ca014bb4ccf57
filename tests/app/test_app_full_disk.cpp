// Every kind of file the application writes, on a disk that is full: the write fails with
// the system's reason, the file that was there before stays byte for byte, and nothing is
// left beside it.
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>

#include "app/errors.h"
#include "app/media_libraries.h"
#include "export/setwallpaper.h"
#include "export/sheet_layout.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {
QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
QImage frame() {
  QImage img(64, 48, QImage::Format_RGB888);
  img.fill(qRgb(200, 30, 90));
  return img;
}
}  // namespace

TEST(FullDisk, EveryWriterNamesTheReasonAndKeepsTheOldFile) {
  const QByteArray old("the user's earlier file");
  const struct {
    const char* what;
    const char* name;  // the file that is there before; empty when every write makes a new name
    std::function<void(const QString& folder)> write;
  } cases[] = {
      {"contact sheet (JPEG)", "sheet.jpg",
       [](const QString& d) { SaveContactSheet({frame(), frame()}, 2, 2, 300, 5, 64, 48, d + "/sheet.jpg", TSheetFormat::Jpeg); }},
      {"contact sheet (BMP)", "sheet.bmp",
       [](const QString& d) { SaveContactSheet({frame()}, 1, 1, 100, 5, 64, 48, d + "/sheet.bmp", TSheetFormat::Bmp); }},
      {"wallpaper picture", "", [](const QString& d) { WriteWallpaperFile(frame(), d); }},
#ifndef KC_SYSTEM_MEDIA  // a build that links the system's libraries extracts none
      {"media libraries", "libavcodec.so.59", [](const QString& d) { ExtractDllLibTo(d + "/"); }},
#endif
  };
  for (const auto& c : cases) {
    TSmallFileSystem fs(128 * 1024);
    if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
    QStringList before({"filler"});
    if (*c.name) {
      QFile f(fs.Path() + "/" + c.name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
      before << c.name;
      before.sort();
    }
    fs.Fill();
    try {
      c.write(fs.Path());
      ADD_FAILURE() << c.what << ": no error";
    } catch (const KcError& e) {
      EXPECT_TRUE(e.Text.endsWith(": No space left on device.")) << c.what << ": " << e.Text.toStdString();
      EXPECT_TRUE(e.Text.contains(fs.Path())) << c.what << ": " << e.Text.toStdString();
    }
    if (*c.name) {
      EXPECT_EQ(ReadWholeFile(fs.Path() + "/" + c.name), old) << c.what;
    }
    EXPECT_EQ(namesIn(fs.Path()), before) << c.what;
  }
}
