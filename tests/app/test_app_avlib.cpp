#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

#include "app/errors.h"
#include "app/folders.h"
#include "app/keys.h"
#include "app/media_libraries.h"
#include "desktop/AVLib.h"
#include "app/Resources.h"
#include "app/kcp_common.h"
#include "support/testenv.h"

TEST(MediaLibraries, CarriedByteForByteAsBuilt) {
#ifdef KC_SYSTEM_MEDIA
  EXPECT_TRUE(ResourcesOfType("vlibfile").isEmpty()) << "a build with the system's libraries carries none";
#else
  const QStringList files = {"libavcodec.so.59", "libavdevice.so.59", "libavfilter.so.8", "libavformat.so.59",
                             "libavutil.so.57",  "libSDL2-2.0.so.0",  "libswscale.so.6",  "libswresample.so.4"};
  for (int i = 0; i < files.size(); ++i) {
    const auto e = FindResource("VLIBFILE", QString("VLib%1").arg(i + 1));
    ASSERT_TRUE(e.has_value()) << i;
    EXPECT_EQ(QString(e->FileName), files[i]);
    const QByteArray system = ReadWholeFile(QFileInfo("/usr/lib/x86_64-linux-gnu/" + files[i]).canonicalFilePath());
    EXPECT_EQ(QByteArray::fromRawData(reinterpret_cast<const char*>(e->Data), qsizetype(e->Size)), system) << qPrintable(files[i]);
  }
#endif
  EXPECT_FALSE(FindResource("vlibfile", "vlib9").has_value());
}

#ifndef KC_SYSTEM_MEDIA
// The open command's check decides from the files' bytes, before anything is loaded: copies
// left by another build (same names, same versions, other bytes) are rewritten first.
TEST(MediaLibraries, CopiesThatDifferFromTheCarriedOnesAreRewrittenBeforeLoading) {
  const QString dir = NewTestDir("fresh") + "/";
  const auto carried = *FindResource("vlibfile", "vlib4");  // libavformat.so.59
  const QString target = dir + carried.FileName;
  const QByteArray carriedBytes = QByteArray::fromRawData(reinterpret_cast<const char*>(carried.Data), qsizetype(carried.Size));
  struct Case {
    const char* what;
    std::function<void()> change;
    int extracts;  // before the load
  } cases[] = {
      {"intact", [] {}, 0},
      {"one byte other", [&] {
         QFile f(target);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         f.seek(carried.Size / 2);
         const char c = carriedBytes[qsizetype(carried.Size / 2)];
         f.write(QByteArray(1, char(c ^ 0x5A)));
       }, 1},
      {"a patched build's copy: bytes appended", [&] {
         QFile f(target);
         ASSERT_TRUE(f.open(QIODevice::Append));
         f.write("security update");
       }, 1},
      {"shorter", [&] { ASSERT_TRUE(QFile::resize(target, qint64(carried.Size) - 1)); }, 1},
      {"missing", [&] { ASSERT_TRUE(QFile::remove(target)); }, 1},
  };
  ExtractDllLibTo(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(DllLibsCurrent(dir), c.extracts == 0);
    int extracts = 0, loads = 0, extractsBeforeLoad = -1;
    const bool ok = LoadMediaLibraries(
        dir,
        [&](const QString& folder) {
          EXPECT_EQ(folder, dir);
          if (loads++ == 0) extractsBeforeLoad = extracts;
          return DllLibsCurrent(folder);  // stands in for the load: it sees the files as they are then
        },
        [&] { ++extracts, ExtractDllLibTo(dir); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(extractsBeforeLoad, c.extracts);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(ReadWholeFile(target), carriedBytes);
  }
  // A load that fails on intact copies: extracted once more and tried again, then given up.
  int extracts = 0, loads = 0;
  EXPECT_FALSE(LoadMediaLibraries(dir, [&](const QString&) { return ++loads, false; }, [&] { ++extracts; }));
  EXPECT_EQ(extracts, 1);
  EXPECT_EQ(loads, 2);
}
#endif

TEST(MediaLibraries, ExtractAndLoad) {
  QString error;
#ifdef KC_SYSTEM_MEDIA
  // Linked from the system: nothing is extracted, and the load takes the linked libraries.
  TSettings settings(NewTestDir() + "/kcp.dat", SettingsFileKey());
  settings.ExtractDllLib();
  const QString data = KcpDataFolder();
  EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(DllLibsCurrent(data));
  ASSERT_TRUE(LoadMediaLibraries(data, [&](const QString& f) { return LoadAVLib(f, &error); }, [] { FAIL(); }))
      << qPrintable(error);
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_EQ(AV.avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));
  EXPECT_EQ(QDir(data).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
#else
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

  // Only the libraries that read and decode: their entry points and none of the others'
  // (nor are the others mapped). A full load then adds the rest; where that fails,
  // everything is closed again.
  ExtractDllLibTo(data);
  ASSERT_TRUE(LoadAVLibForReading(data, &error)) << qPrintable(error);
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_NE(AV.avformat_open_input, nullptr);
  EXPECT_NE(AV.sws_scale, nullptr);
  EXPECT_EQ(AV.avfilter_graph_alloc, nullptr);
  EXPECT_EQ(AV.SDL_OpenAudioDevice, nullptr);
  QByteArray partial = ReadWholeFile("/proc/self/maps");
  EXPECT_TRUE(partial.contains((data + "libavformat.so.59").toLocal8Bit()));
  EXPECT_FALSE(partial.contains((data + "libavfilter.so.8").toLocal8Bit()));
  EXPECT_FALSE(LoadAVLib(empty, &error));
  EXPECT_FALSE(AVLibLoaded());
  EXPECT_EQ(AV.avformat_open_input, nullptr);

  // Another build's copy: loadable, of the same version, other bytes (a patched library
  // carries its fix past the end of the old one's here). The open command's check rewrites
  // it, so that the process maps the carried copy.
  const auto carried = *FindResource("vlibfile", "vlib4");
  QByteArray other = QByteArray(reinterpret_cast<const char*>(carried.Data), qsizetype(carried.Size)) + "patched";
  ASSERT_TRUE(lib.open(QIODevice::WriteOnly | QIODevice::Truncate));
  lib.write(other);
  lib.close();
  int extracts = 0;
  ASSERT_TRUE(LoadMediaLibraries(
      data, [&](const QString& f) { return LoadAVLib(f, &error); }, [&] { ++extracts, settings.ExtractDllLib(); }))
      << qPrintable(error);
  EXPECT_EQ(extracts, 1);
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_EQ(AV.avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));
  EXPECT_EQ(QFileInfo(lib.fileName()).size(), qint64(carried.Size));
  EXPECT_TRUE(DllLibsCurrent(data));

  // The process maps the libraries from the data folder.
  const QByteArray maps = ReadWholeFile("/proc/self/maps");
  for (const QString& f : AVLibFileNames()) EXPECT_TRUE(maps.contains((data + f).toLocal8Bit())) << qPrintable(f);
  // Loading again is a no-op.
  EXPECT_TRUE(LoadAVLib(empty));
#endif
}

TEST(MediaLibraries, ExecutableLinksThemOnlyWhenBuiltWithTheSystemLibraries) {
  QByteArray out;
  ASSERT_EQ(RunProgram("readelf", {"-d", QString(KC_BINARY_DIR) + "/src/startup/kinoclip"}, &out), 0);
  EXPECT_TRUE(out.contains("NEEDED"));
  for (const char* lib : {"libavcodec", "libavformat", "libavutil", "libswscale", "libswresample", "libavfilter",
                          "libavdevice", "libSDL2"}) {
#ifdef KC_SYSTEM_MEDIA
    EXPECT_TRUE(out.contains(lib)) << lib;
#else
    EXPECT_FALSE(out.contains(lib)) << lib;
#endif
  }
}
