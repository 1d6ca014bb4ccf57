// The carried media libraries in a data folder on a file system mounted noexec (as a home
// may be): they are run from memory, and when that fails too the error names the folder.
// Its own binary: the libraries load once per process.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>

#include "app/media_libraries.h"
#include "desktop/AVLib.h"
#include "support/testenv.h"

namespace {

class NoExecFolder : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KC_SYSTEM_MEDIA
    GTEST_SKIP() << "linked from the system: nothing is loaded from the data folder";
#endif
    dir_ = NewTestDir("noexec");
    QByteArray out, err;
    if (RunProgram("mount", {"-t", "tmpfs", "-o", "noexec,nosuid,nodev,size=256m", "tmpfs", dir_}, &out, &err) != 0)
      GTEST_SKIP() << "cannot mount a noexec tmpfs here (needs root and the right to mount): " << err.trimmed().toStdString();
    mounted_ = true;
    folder_ = dir_ + "/";
  }
  void TearDown() override {
    if (mounted_) RunProgram("umount", {"-l", dir_});
  }
  QString dir_, folder_;
  bool mounted_ = false;
};

}  // namespace

TEST_F(NoExecFolder, LibrariesLoadFromMemoryAndAFailureNamesTheFolder) {
  ExtractDllLibTo(folder_);
  QByteArray out;
  ASSERT_EQ(RunProgram("findmnt", {"-n", "-o", "OPTIONS", "--target", dir_}, &out), 0);
  ASSERT_TRUE(out.contains("noexec")) << out.constData();

  // Damaged: neither the file nor its copy in memory loads, and the error says which folder.
  const QString avformat = folder_ + "libavformat.so.59";
  QFile lib(avformat);
  ASSERT_TRUE(lib.open(QIODevice::ReadWrite));
  lib.write(QByteArray(64, 'x'));
  lib.close();
  QString error;
  EXPECT_FALSE(LoadAVLib(folder_, &error));
  EXPECT_FALSE(AVLibLoaded());
  EXPECT_TRUE(error.contains(folder_)) << error.toStdString();
  EXPECT_TRUE(error.contains("noexec")) << error.toStdString();
  EXPECT_TRUE(error.contains("libavformat.so.59")) << error.toStdString();

  // The open command's check rewrites the damaged copy; everything then runs from memory.
  int extracts = 0;
  ASSERT_TRUE(LoadMediaLibraries(folder_, [&](const QString& f) { return LoadAVLib(f, &error); },
                                 [&] { ++extracts, ExtractDllLibTo(folder_); }))
      << error.toStdString();
  EXPECT_EQ(extracts, 1);
  EXPECT_TRUE(AVLibLoaded());
  EXPECT_EQ(AV.avcodec_version() >> 16, unsigned(LIBAVCODEC_VERSION_MAJOR));
  SDL_version sdl;
  AV.SDL_GetVersion(&sdl);
  EXPECT_EQ(sdl.major, SDL_MAJOR_VERSION);

  // Each library is mapped from its copy in memory, none from the system's folder.
  const QByteArray maps = ReadWholeFile("/proc/self/maps");
  for (const QString& f : AVLibFileNames()) {
    EXPECT_TRUE(maps.contains("/memfd:" + f.toLocal8Bit())) << qPrintable(f);
    EXPECT_FALSE(maps.contains("/x86_64-linux-gnu/" + f.toLocal8Bit())) << qPrintable(f) << " came from the system";
  }
  // Their codec table answers.
  const AVCodec* png = AV.avcodec_find_decoder(AV_CODEC_ID_PNG);
  EXPECT_NE(png, nullptr);
}
