#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app/AVLib.h"
#include "app/Resources.h"
#include "app/kcp_common.h"
#include "support/testenv.h"

namespace {
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(MediaLibraries, CarriedByteForByteAsBuilt) {
  const QStringList files = {"libavcodec.so.59", "libavdevice.so.59", "libavfilter.so.8", "libavformat.so.59",
                             "libavutil.so.57",  "libSDL2-2.0.so.0",  "libswscale.so.6",  "libswresample.so.4"};
  for (int i = 0; i < files.size(); ++i) {
    const auto e = FindResource("VLIBFILE", QString("VLib%1").arg(i + 1));
    ASSERT_TRUE(e.has_value()) << i;
    EXPECT_EQ(QString(e->FileName), files[i]);
    const QByteArray system = readAll(QFileInfo("/usr/lib/x86_64-linux-gnu/" + files[i]).canonicalFilePath());
    EXPECT_EQ(QByteArray::fromRawData(reinterpret_cast<const char*>(e->Data), qsizetype(e->Size)), system) << qPrintable(files[i]);
  }
  EXPECT_FALSE(FindResource("vlibfile", "vlib9").has_value());
}

TEST(MediaLibraries, ExtractAndLoad) {
  QString error;
  // Nothing there yet.
  const QString empty = NewTestDir() + "/";
  EXPECT_FALSE(LoadAVLib(empty, &error));
  EXPECT_FALSE(AVLibLoaded());
  EXPECT_FALSE(error.isEmpty());

  // A folder that cannot be written: a path below a regular file.
  const QString base = NewTestDir();
  QFile blocker(base + "/file");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  try {
    ExtractDllLibTo(base + "/file/sub/");
    FAIL() << "extraction into an unwritable folder succeeded";
  } catch (const KcError& e) {
    EXPECT_TRUE(e.Text.contains("libavcodec.so.59")) << qPrintable(e.Text);
  }

  // The settings object extracts into the per-user data folder.
  TSettings settings(NewTestDir() + "/kcp.dat", SettingsFileKey());
  settings.ExtractDllLib();
  const QString data = KcpDataFolder();
  for (const QString& f : AVLibFileNames()) EXPECT_TRUE(QFile::exists(data + f)) << qPrintable(f);

  // A damaged library makes the load fail, and closes what was opened.
  QFile lib(data + "libavformat.so.59");
  ASSERT_TRUE(lib.open(QIODevice::ReadWrite));
  lib.write(QByteArray(64, 'x'));
  lib.close();
  EXPECT_FALSE(LoadAVLib(data, &error));
  EXPECT_FALSE(AVLibLoaded());
  EXPECT_EQ(AV.avcodec_version, nullptr);

  // Extraction writes every file again; the load then succeeds.
  settings.ExtractDllLib();
  ASSERT_TRUE(LoadAVLib(data, &error)) << qPrintable(error);
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_EQ(AV.avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));

  // The process maps the libraries from the data folder.
  const QByteArray maps = readAll("/proc/self/maps");
  for (const QString& f : AVLibFileNames()) EXPECT_TRUE(maps.contains((data + f).toLocal8Bit())) << qPrintable(f);
  // Loading again is a no-op.
  EXPECT_TRUE(LoadAVLib(empty));
}

TEST(MediaLibraries, ExecutableLinksNoneOfThem) {
  QByteArray out;
  ASSERT_EQ(RunProgram("readelf", {"-d", QString(KC_BINARY_DIR) + "/src/app/kinoclip"}, &out), 0);
  EXPECT_TRUE(out.contains("NEEDED"));
  for (const char* lib : {"libavcodec", "libavformat", "libavutil", "libswscale", "libswresample", "libavfilter",
                          "libavdevice", "libSDL2"})
    EXPECT_FALSE(out.contains(lib)) << lib;
}
