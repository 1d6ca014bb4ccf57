// The animated GIF builder: the stream, its frames and extensions, read back with gifsicle,
// ImageMagick and giflib; empty builders, bad sizes and failures of the disk.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <gif_lib.h>

#include "app/errors.h"
#include "app/folders.h"
#include "app/size_text.h"
#include "export/VLGIFForm.h"
#include "export/gif_builder_testutil.h"
#include "export/gif_testutil.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

TEST(GifBuilder, FramesSizesDelaysAndLocalTables) {
  // Frames of the target size, of another size in one dimension only, and 32-bit ones.
  TVLGIF gif;
  gif.Loops = 0;
  gif.Delay = 150;
  gif.GIFWidth = 64;
  gif.GIFHeight = 48;
  const QString file = Write(gif, QStringLiteral("a.gif"),
                             {ColourFrame(64, 48, 0), ColourFrame(80, 48, 1), ColourFrame(64, 30, 2),
                              ColourFrame(64, 48, 3, QImage::Format_ARGB32), ColourFrame(200, 150, 4, QImage::Format_RGB32)});
  EXPECT_EQ(QFileInfo(file).size(), gif.EncodedSize());
  const TGifInfo info = ReadGifInfo(file);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(info.ScreenW, 64);
  EXPECT_EQ(info.ScreenH, 48);
  EXPECT_FALSE(info.GlobalTable);
  ASSERT_EQ(info.Images.size(), 5u);
  for (const auto& im : info.Images) {
    EXPECT_EQ(im.Width, 64);
    EXPECT_EQ(im.Height, 48);
    EXPECT_GT(im.LocalTableSize, 0);
    EXPECT_LE(im.LocalTableSize, 256);
    EXPECT_EQ(im.DelayCs, 15);
    EXPECT_EQ(im.TransIndex, -1);
  }
  EXPECT_TRUE(ReadAll(file).startsWith("GIF89a"));
}

TEST(GifBuilder, LoopExtensionAndDelayTable) {
  struct Case {
    int32_t loops;
    uint32_t delay;
    int loop;  // as gifsicle reports it: -1 none, 0 forever, n repeat count
    int delayCs;
  } cases[] = {{0, 150, 0, 15}, {1, 10, -1, 1}, {3, 9, 2, 0}, {2, 15, 1, 1},
               // Beyond what the 16-bit fields hold (typed numbers are not limited): the largest value.
               {70000, 700000, 65535, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " delay " << c.delay);
    TVLGIF gif;
    gif.Loops = c.loops;
    gif.Delay = c.delay;
    gif.GIFWidth = 16;
    gif.GIFHeight = 12;
    const QString file = Write(gif, QStringLiteral("l.gif"), {ColourFrame(16, 12, 0), ColourFrame(16, 12, 1)});
    const TGifInfo info = ReadGifInfo(file);
    ASSERT_TRUE(info.Ok);
    EXPECT_EQ(info.Loop, c.loop);
    ASSERT_EQ(info.Images.size(), 2u);
    for (const auto& im : info.Images) EXPECT_EQ(im.DelayCs, c.delayCs);
    // The stream itself: one looping extension at most, before the first graphic control
    // extension; then one graphic control extension (disposal 0) before every image.
    const QByteArray b = ReadAll(file);
    const qsizetype app = b.indexOf(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16));
    EXPECT_EQ(b.count(QByteArray("NETSCAPE2.0")), c.loop < 0 ? 0 : 1);
    const qsizetype gce = b.indexOf(QByteArray("\x21\xF9\x04", 3));
    ASSERT_GE(gce, 0);
    EXPECT_EQ(uchar(b[gce + 3]) & 0x1C, 0);  // disposal method 0
    if (c.loop >= 0) {
      EXPECT_LT(app, gce);
      EXPECT_EQ(uchar(b[app + 16]) | (uchar(b[app + 17]) << 8), c.loop);
    }
  }
}

TEST(GifBuilder, SingleColourFrameKeepsItsColour) {
  TVLGIF gif;
  gif.GIFWidth = 20;
  gif.GIFHeight = 10;
  QImage f(20, 10, QImage::Format_RGB888);
  f.fill(qRgb(12, 200, 99));
  const QString file = Write(gif, QStringLiteral("one.gif"), {f});
  const QImage d = DecodeGifFrame(file, 0, 20, 10);
  ASSERT_FALSE(d.isNull());
  EXPECT_EQ(d.pixel(0, 0), qRgb(12, 200, 99));
  EXPECT_EQ(d.pixel(19, 9), qRgb(12, 200, 99));
}

TEST(GifBuilder, GreyOutputUsesTheRampAndNearestShade) {
  TVLGIF gif;
  gif.SetGrayscale(true);
  gif.Loops = 1;
  gif.Delay = 100;
  gif.GIFWidth = 32;
  gif.GIFHeight = 8;
  // A frame twice as wide: the builder keeps every other column (nearest neighbour).
  QImage wide(64, 8, QImage::Format_RGB888);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 64; ++x) wide.setPixel(x, y, x % 2 ? qRgb(255, 0, 0) : qRgb(x * 4, x * 4, x * 4));
  QImage colour(32, 8, QImage::Format_RGB888);
  colour.fill(qRgb(200, 100, 0));  // mean 100
  const QString file = Write(gif, QStringLiteral("g.gif"), {wide, colour});
  const TGifInfo info = ReadGifInfo(file);
  ASSERT_TRUE(info.Ok);
  ASSERT_EQ(info.Images.size(), 2u);
  for (const auto& im : info.Images) {
    ASSERT_EQ(im.LocalTableSize, 256);
    ASSERT_EQ(im.Colors.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(im.Colors[size_t(i)], qRgb(i, i, i)) << i;
  }
  const QImage f0 = DecodeGifFrame(file, 0, 32, 8);
  const QImage f1 = DecodeGifFrame(file, 1, 32, 8);
  ASSERT_FALSE(f0.isNull());
  ASSERT_FALSE(f1.isNull());
  for (int x = 0; x < 32; ++x) EXPECT_EQ(f0.pixel(x, 3), qRgb(x * 8, x * 8, x * 8)) << x;
  for (int x = 0; x < 32; ++x) EXPECT_EQ(f1.pixel(x, 5), qRgb(100, 100, 100)) << x;  // no dithering
}

TEST(GifBuilder, TransparentIndexIsTheLowerLeftPixel) {
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    TVLGIF gif;
    gif.SetGrayscale(grey);
    gif.Transparent = true;
    gif.Delay = 150;
    gif.GIFWidth = 40;
    gif.GIFHeight = 30;
    QImage f = ColourFrame(40, 30, 5);
    for (int x = 0; x < 6; ++x) f.setPixel(x, 29, qRgb(0, 0, 255));  // lower-left, pure blue
    f.setPixel(20, 10, qRgb(0, 0, 255));
    const QString file = Write(gif, QStringLiteral("t.gif"), {f, ColourFrame(40, 30, 6)});
    const TGifInfo info = ReadGifInfo(file);
    ASSERT_TRUE(info.Ok);
    ASSERT_EQ(info.Images.size(), 2u);
    const auto& im = info.Images[0];
    ASSERT_GE(im.TransIndex, 0);
    ASSERT_LT(size_t(im.TransIndex), im.Colors.size());
    EXPECT_EQ(im.Colors[size_t(im.TransIndex)], grey ? qRgb(85, 85, 85) : qRgb(0, 0, 255));
    EXPECT_EQ(gif.Frame(0).TransIndex, im.TransIndex);
    // The raster as giflib's decoder reads it: the blue pixels elsewhere share the index.
    int err = 0;
    GifFileType* g = DGifOpenFileName(file.toLocal8Bit().constData(), &err);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(DGifSlurp(g), GIF_OK);
    const GifByteType* raster = g->SavedImages[0].RasterBits;
    EXPECT_EQ(raster[29 * 40], im.TransIndex);
    EXPECT_EQ(raster[10 * 40 + 20], im.TransIndex);
    EXPECT_NE(raster[0], im.TransIndex);
    DGifCloseFile(g, &err);
    EXPECT_GE(info.Images[1].TransIndex, 0);
  }
}

TEST(GifBuilder, ParallelReductionGivesTheSameFile) {
  // Full frames of one scene each start the rate control from the budget of the frame
  // before, which is handed on while the next frame is already being reduced.
  struct Case {
    const char* name;
    bool differences, scene;
  } cases[] = {{"full frames", false, false}, {"full frames of one scene", false, true}, {"frame differences", true, true}};
  for (const Case& c : cases) {
    const bool differences = c.differences;
    SCOPED_TRACE(c.name);
    std::vector<QImage> frames;
    for (int i = 0; i < 9; ++i) frames.push_back(c.scene ? SceneFrame(96, 64, i) : ColourFrame(96 + (i % 3) * 8, 64, i));
    QByteArray bytes[2];
    for (int workers : {1, 2}) {
      TVLGIF gif;
      gif.Workers = workers;
      // the default colour settings, LZW-aware pass and rate control included
      gif.Loops = 0;
      gif.Delay = 150;
      gif.Transparent = !c.scene;
      gif.FrameDifferences = differences;
      gif.GIFWidth = 96;
      gif.GIFHeight = 64;
      bytes[workers - 1] = ReadAll(Write(gif, QStringLiteral("p.gif"), frames));
    }
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
  }
}

TEST(GifBuilder, EmptyBuilderWritesNothingAndLeavesTheMessageToTheCaller) {
  ClearBoxes();
  TVLGIF gif;
  gif.GIFWidth = 10;
  gif.GIFHeight = 10;
  gif.GIFFileName = NewTestDir() + QStringLiteral("/empty.gif");
  EXPECT_FALSE(gif.SaveToDisk());
  EXPECT_FALSE(QFileInfo::exists(gif.GIFFileName));
  EXPECT_TRUE(RecordedBoxes().empty());  // the builder shows no window
  EXPECT_TRUE(TVLGIF::EmptyGIFMessage().startsWith(QStringLiteral("Cannot save empty GIF, please contact author (")));
  EXPECT_TRUE(TVLGIF::EmptyGIFMessage().endsWith(QStringLiteral(")!")));
}

TEST(GifBuilder, BadSizeOrFolderIsAnError) {
  TVLGIF gif;
  gif.GIFWidth = 0;
  gif.GIFHeight = 10;
  EXPECT_THROW(gif.AddFrame(ColourFrame(10, 10, 0)), KcError);
  TVLGIF gif2;
  gif2.GIFWidth = 10;
  gif2.GIFHeight = 10;
  gif2.AddFrame(ColourFrame(10, 10, 0));
  gif2.GIFFileName = NewTestDir() + QStringLiteral("/missing/folder/x.gif");
  EXPECT_THROW(gif2.SaveToDisk(), KcError);
}

// ---- failures of the disk ---------------------------------------------------------------

TEST(GifBuilder, FullDiskOrFailedFlushKeepsTheOldGifAndNamesTheReason) {
  const QByteArray old("GIF89a: the user's earlier animation");
  const auto save = [](const QString& name) {
    TVLGIF gif;
    gif.GIFWidth = 8;
    gif.GIFHeight = 8;
    gif.AddFrame(ColourFrame(8, 8, 0));
    gif.GIFFileName = name;
    try {
      gif.SaveToDisk();
    } catch (const KcError& e) {
      return e.Text;
    }
    return QStringLiteral("no error");
  };
  {
    const QString dir = NewTestDir();
    const QString name = dir + "/clip.gif";
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
    f.close();
    TFailingSync failing(EIO);
    EXPECT_EQ(save(name), "The GIF file " + name + " could not be written: Input/output error.");
    EXPECT_EQ(ReadAll(name), old);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList({"clip.gif"}));
  }
  TSmallFileSystem fs(64 * 1024);
  if (!fs.Mounted()) GTEST_SKIP() << fs.Why().toStdString();
  const QString name = fs.Path() + "/clip.gif";
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
  f.close();
  fs.Fill();
  // A small GIF: everything fits into the first buffer and fails only at its write.
  EXPECT_EQ(save(name), "The GIF file " + name + " could not be written: No space left on device.");
  EXPECT_EQ(ReadAll(name), old);
  EXPECT_EQ(QDir(fs.Path()).entryList(QDir::Files | QDir::Hidden), QStringList({"clip.gif", "filler"}));
}
