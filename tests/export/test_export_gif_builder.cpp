// The animated GIF builder, read back with gifsicle and ImageMagick.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cerrno>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/errors.h"
#include "app/folders.h"
#include "app/size_text.h"
#include "export/VLGIFForm.h"
#include "export/gif_testutil.h"
#include "support/fault_fixtures.h"
#include "support/testenv.h"

namespace {

// A colourful frame: gradients with a hue that moves with seed.
QImage ColourFrame(int w, int h, int seed, QImage::Format format = QImage::Format_RGB888) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, qRgb((x * 255 / std::max(1, w - 1) + seed * 37) & 255, (y * 255 / std::max(1, h - 1) + seed * 11) & 255,
                              ((x + y) * 4 + seed * 53) & 255));
  return format == QImage::Format_RGB888 ? img : img.convertToFormat(format);
}

// A still scene with a moving part: a gradient background with a fixed grain, and a
// square that moves right by 6 pixels a frame (frame seed 100 repeats the one before).
QImage SceneFrame(int w, int h, int i) {
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int grain = ((x * 7 + y * 13) % 5) - 2;
      img.setPixel(x, y, qRgb(std::clamp(40 + x + grain, 0, 255), std::clamp(30 + y * 2 + grain, 0, 255), std::clamp(90 + grain, 0, 255)));
    }
  const int sx = 10 + 6 * i, sy = 20 + 2 * i;
  for (int y = sy; y < std::min(h, sy + 30); ++y)
    for (int x = sx; x < std::min(w, sx + 30); ++x) img.setPixel(x, y, qRgb(230, ((x - sx) * 8) & 255, ((y - sy) * 8) & 255));
  return img;
}

QString Write(TVLGIF& gif, const QString& name, const std::vector<QImage>& frames) {
  gif.GIFFileName = NewTestDir() + QLatin1Char('/') + name;
  for (const QImage& f : frames) gif.AddFrame(f);
  EXPECT_TRUE(gif.SaveToDisk());
  return gif.GIFFileName;
}

QByteArray ReadAll(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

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
  for (const bool differences : {false, true}) {
    SCOPED_TRACE(differences ? "frame differences" : "full frames");
    std::vector<QImage> frames;
    for (int i = 0; i < 9; ++i) frames.push_back(differences ? SceneFrame(96, 64, i) : ColourFrame(96 + (i % 3) * 8, 64, i));
    QByteArray bytes[2];
    for (int workers : {1, 2}) {
      TVLGIF gif;
      gif.Workers = workers;
      // the default colour settings, LZW-aware pass and rate control included
      gif.Loops = 0;
      gif.Delay = 150;
      gif.Transparent = !differences;
      gif.FrameDifferences = differences;
      gif.GIFWidth = 96;
      gif.GIFHeight = 64;
      bytes[workers - 1] = ReadAll(Write(gif, QStringLiteral("p.gif"), frames));
    }
    ASSERT_FALSE(bytes[0].isEmpty());
    EXPECT_EQ(bytes[0], bytes[1]);
  }
}

TEST(GifBuilder, FrameDifferencesShowTheSamePicturesInASmallerFile) {
  const int w = 160, h = 120;
  std::vector<QImage> frames;
  for (int i = 0; i < 8; ++i) frames.push_back(SceneFrame(w, h, i));
  frames.insert(frames.begin() + 4, frames[3]);  // a frame that changes nothing
  for (const bool grey : {false, true}) {
    SCOPED_TRACE(grey ? "grey" : "colour");
    QString file[2];
    for (int i = 0; i < 2; ++i) {
      TVLGIF gif;
      gif.Delay = 150;
      gif.GIFWidth = w;
      gif.GIFHeight = h;
      gif.SetGrayscale(grey);
      gif.FrameDifferences = i == 1;
      file[i] = Write(gif, QStringLiteral("d%1.gif").arg(i), frames);
    }
    // The layout: full frames with disposal 0 by default; with differences, the first
    // frame whole and every later one only the rectangle that changed, not disposed of.
    const TGifInfo full = ReadGifInfo(file[0]), diff = ReadGifInfo(file[1]);
    ASSERT_EQ(full.Images.size(), frames.size());
    ASSERT_EQ(diff.Images.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(full.Images[i].Width, w);
      EXPECT_EQ(full.Images[i].Left, 0);
      EXPECT_EQ(full.Images[i].Disposal, QString());
      EXPECT_EQ(full.Images[i].TransIndex, -1);
      EXPECT_EQ(diff.Images[i].Disposal, QStringLiteral("asis"));
      EXPECT_EQ(diff.Images[i].DelayCs, 15);
      if (i == 0) {
        EXPECT_EQ(diff.Images[i].Width, w);
        EXPECT_EQ(diff.Images[i].Height, h);
      } else if (i == 4) {  // nothing changed: one transparent pixel
        EXPECT_EQ(diff.Images[i].Width * diff.Images[i].Height, 1);
        EXPECT_GE(diff.Images[i].TransIndex, 0);
      } else {  // the square's old and new places, 6 + 30 by 2 + 30 pixels, in whole 4 x 4 blocks
        EXPECT_LE(diff.Images[i].Width, 40);
        EXPECT_LE(diff.Images[i].Height, 36);
      }
    }
    EXPECT_LT(QFileInfo(file[1]).size(), QFileInfo(file[0]).size() / 2);
    // The pictures a viewer shows: those of the difference file are as close to the frames
    // as the full frames (their dither patterns differ, their pictures do not): as high an
    // SSIM, and in every 4 x 4 block a mean colour as close to the frame's.
    const std::vector<QImage> shownFull = DecodeGifShown(file[0], w, h), shownDiff = DecodeGifShown(file[1], w, h);
    ASSERT_EQ(shownFull.size(), frames.size());
    ASSERT_EQ(shownDiff.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      const double toFrameFull = GIFPictureSSIM(frames[i], shownFull[i]), toFrameDiff = GIFPictureSSIM(frames[i], shownDiff[i]);
      EXPECT_GT(toFrameDiff, toFrameFull - 0.01) << toFrameDiff << " " << toFrameFull;
      double worst[2] = {0, 0};
      for (int by = 0; by < h; by += 4)
        for (int bx = 0; bx < w; bx += 4)
          for (int k = 0; k < 2; ++k) {
            const QImage& shown = k == 0 ? shownFull[i] : shownDiff[i];
            for (int c = 0; c < 3; ++c) {
              double d = 0;
              for (int y = by; y < by + 4; ++y)
                for (int x = bx; x < bx + 4; ++x) {
                  const QRgb a = shown.pixel(x, y), f = frames[i].pixel(x, y);
                  d += c == 0 ? qRed(a) - qRed(f) : c == 1 ? qGreen(a) - qGreen(f) : qBlue(a) - qBlue(f);
                }
              worst[k] = std::max(worst[k], std::abs(d / 16));
            }
          }
      EXPECT_LE(worst[1], std::max(worst[0], 4.0) + 2.0) << worst[1] << " " << worst[0];
    }
  }
}

namespace {
// The scene under camera noise: every channel of every pixel off by -3 to 3, anew in each
// frame, so that a scattered part of the still background counts as changed.
QImage NoisySceneFrame(int w, int h, int i) {
  QImage img = SceneFrame(w, h, i);
  uint32_t r = 12345u + uint32_t(i) * 7919u;
  for (int y = 0; y < h; ++y) {
    uchar* p = img.scanLine(y);
    for (int x = 0; x < w * 3; ++x) {
      r = r * 1664525u + 1013904223u;
      p[x] = uchar(std::clamp(int(p[x]) + int((r >> 24) % 7) - 3, 0, 255));
    }
  }
  return img;
}

// The frames written without (0) and with (1) frame differences, at the default settings.
std::array<QString, 2> WriteWithAndWithoutDifferences(const std::vector<QImage>& frames, int w, int h, const QString& name) {
  std::array<QString, 2> file;
  for (int i = 0; i < 2; ++i) {
    TVLGIF gif;
    gif.Delay = 150;
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    gif.FrameDifferences = i == 1;
    file[size_t(i)] = Write(gif, name + QString::number(i) + QStringLiteral(".gif"), frames);
  }
  return file;
}
}  // namespace

TEST(GifBuilder, FrameDifferencesKeepFlickerAndNoiseButNotAMovedObject) {
  // Which 4 x 4 blocks count as changed against the picture before (at the default
  // quality's threshold): a shift of one step over a bright flat frame (the flicker of
  // compressed video) and small noise in detail are kept; a block whose mean moved far, or
  // with one pixel far off, is written, and only that block.
  const int w = 32, h = 32;
  const float threshold = TVLGIF().ChangeThreshold;
  auto base = [&](bool textured) {
    QImage img(w, h, QImage::Format_RGBA8888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = textured ? ((x + y) % 2 ? 170 : 230) : 200;
        img.setPixel(x, y, qRgba(v, v, v, 255));
      }
    return img;
  };
  struct Case {
    const char* Name;
    bool Textured;
    std::function<void(QImage&)> Change;
    QRect Changed;  // empty: nothing
  };
  const std::vector<Case> cases = {
      {"flicker of one step", false,
       [](QImage& f) {
         for (int y = 0; y < f.height(); ++y)
           for (int x = 0; x < f.width(); ++x) f.setPixel(x, y, qRgba(201, 201, 201, 255));
       },
       QRect()},
      {"noise in detail", true,
       [](QImage& f) {
         for (int y = 0; y < f.height(); ++y)
           for (int x = 0; x < f.width(); ++x) {
             const int n = (x * 7 + y * 13) % 5 - 2, v = qRed(f.pixel(x, y)) + n;
             f.setPixel(x, y, qRgba(v, v, v, 255));
           }
       },
       QRect()},
      {"a bright block moved 40 steps in red", false,
       [](QImage& f) {
         for (int y = 8; y < 12; ++y)
           for (int x = 8; x < 12; ++x) f.setPixel(x, y, qRgba(240, 200, 200, 255));
       },
       QRect(8, 8, 4, 4)},
      {"one pixel far off", true, [](QImage& f) { f.setPixel(13, 21, qRgba(20, 230, 20, 255)); }, QRect(12, 20, 4, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage reference;
    const QImage first = base(c.Textured);
    EXPECT_TRUE(GIFFrameDelta(first, reference, threshold).First);
    QImage next = first.copy();
    c.Change(next);
    const TGIFFrameDelta d = GIFFrameDelta(next, reference, threshold);
    const size_t written = size_t(std::count(d.Keep.begin(), d.Keep.end(), uint8_t(0)));
    if (c.Changed.isEmpty()) {
      EXPECT_EQ(written, 0u);
      continue;
    }
    EXPECT_EQ(QRect(d.Left, d.Top, d.Width, d.Height), c.Changed);
    EXPECT_EQ(written, size_t(c.Changed.width() * c.Changed.height()));
    // The block's new colours are what later frames are compared with.
    EXPECT_EQ(GIFFrameDelta(next, reference, threshold).Keep, std::vector<uint8_t>(1, 1));
  }
}

TEST(GifBuilder, FrameDifferencesNeverGrowTheFile) {
  // Noisy frames, where the changed pixels lie scattered over the whole frame and the
  // transparent ones between them break the encoder's strings: such frames are written
  // whole, a frame where only the square moved as its rectangle.
  const int w = 160, h = 120;
  std::vector<QImage> frames;
  for (int i = 0; i < 6; ++i) frames.push_back(NoisySceneFrame(w, h, i));
  frames.push_back(SceneFrame(w, h, 6));
  frames.push_back(SceneFrame(w, h, 7));
  const auto file = WriteWithAndWithoutDifferences(frames, w, h, QStringLiteral("n"));
  EXPECT_LE(QFileInfo(file[1]).size(), QFileInfo(file[0]).size());
  const TGifInfo diff = ReadGifInfo(file[1]);
  ASSERT_EQ(diff.Images.size(), frames.size());
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(diff.Images[i].Width * diff.Images[i].Height, w * h);
    EXPECT_EQ(diff.Images[i].Disposal, QStringLiteral("asis"));
  }
  EXPECT_LT(diff.Images[7].Width * diff.Images[7].Height, w * h / 4);  // only the square moved
  const std::vector<QImage> shownFull = DecodeGifShown(file[0], w, h), shownDiff = DecodeGifShown(file[1], w, h);
  ASSERT_EQ(shownDiff.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i)
    EXPECT_GT(GIFPictureSSIM(frames[i], shownDiff[i]), GIFPictureSSIM(frames[i], shownFull[i]) - 0.01) << i;

  // The case that was reported: 50 frames of a camera clip at 320 x 240.
  QString why;
  const QString clips = RealClipsFolder(&why);
  if (clips.isEmpty()) GTEST_SKIP() << qPrintable(why);
  const QString raw = NewTestDir() + QStringLiteral("/cup.rgb");
  const int cw = 320, ch = 240, count = 50;
  ASSERT_EQ(RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", clips + QStringLiteral("/cup.mp4"), "-an", "-frames:v", QString::number(count),
                                                  "-vf", QStringLiteral("scale=%1:%2").arg(cw).arg(ch), "-f", "rawvideo", "-pix_fmt", "rgb24", raw}),
            0);
  const QByteArray bytes = ReadAll(raw);
  ASSERT_EQ(bytes.size(), qsizetype(cw) * ch * 3 * count);
  std::vector<QImage> cup;
  for (int i = 0; i < count; ++i)
    cup.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData()) + qsizetype(i) * cw * ch * 3, cw, ch, cw * 3, QImage::Format_RGB888).copy());
  const auto cupFile = WriteWithAndWithoutDifferences(cup, cw, ch, QStringLiteral("cup"));
  EXPECT_LE(QFileInfo(cupFile[1]).size(), QFileInfo(cupFile[0]).size());
}

TEST(GifBuilder, QualityTradesFileSizeForFidelity) {
  const int w = 160, h = 120;
  const std::vector<QImage> frames{ColourFrame(w, h, 1), SceneFrame(w, h, 2), ColourFrame(w, h, 3, QImage::Format_RGB32)};
  auto meanSsim = [&](const QString& file) {
    double sum = 0;
    for (size_t i = 0; i < frames.size(); ++i) sum += GIFPictureSSIM(frames[i], DecodeGifFrame(file, int(i), w, h));
    return sum / double(frames.size());
  };
  // The builder's defaults are those of the default quality.
  QByteArray defaults[2];
  for (int i = 0; i < 2; ++i) {
    TVLGIF gif;
    if (i == 1) gif.SetQuality(TVLGIF::kDefaultQuality);
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    defaults[i] = ReadAll(Write(gif, QStringLiteral("d%1.gif").arg(i), frames));
  }
  ASSERT_FALSE(defaults[0].isEmpty());
  EXPECT_EQ(defaults[0], defaults[1]);
  // Higher quality, frames closer to the source; up to the default also a larger file
  // (above it the rate control may find budgets that keep more and take fewer bytes). Out
  // of range is taken as the nearest end.
  struct Case {
    int set, is;
  } cases[] = {{0, 1}, {1, 1}, {30, 30}, {TVLGIF::kDefaultQuality, TVLGIF::kDefaultQuality}, {90, 90}, {100, 100}, {250, 100}};
  qint64 lastSize = 0;
  double lastSsim = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    TVLGIF gif;
    gif.SetQuality(c.set);
    EXPECT_EQ(gif.Quality(), c.is);
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    const QString file = Write(gif, QStringLiteral("q.gif"), frames);
    const qint64 size = QFileInfo(file).size();
    const double ssim = meanSsim(file);
    if (c.is <= TVLGIF::kDefaultQuality) {
      EXPECT_GE(size, lastSize);
    }
    EXPECT_GE(ssim, lastSsim - 0.002) << ssim << " " << lastSsim;
    lastSize = size;
    lastSsim = ssim;
  }
  // Grey output does not depend on it.
  QByteArray grey[2];
  for (int i = 0; i < 2; ++i) {
    TVLGIF gif;
    gif.SetQuality(i == 0 ? 1 : 100);
    gif.SetGrayscale(true);
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    grey[i] = ReadAll(Write(gif, QStringLiteral("g%1.gif").arg(i), frames));
  }
  EXPECT_EQ(grey[0], grey[1]);
}

TEST(GifBuilder, FrameDifferencesAreNotUsedWithTransparency) {
  std::vector<QImage> frames{SceneFrame(64, 48, 0), SceneFrame(64, 48, 1)};
  TVLGIF gif;
  gif.GIFWidth = 64;
  gif.GIFHeight = 48;
  gif.Transparent = true;
  gif.FrameDifferences = true;
  const TGifInfo info = ReadGifInfo(Write(gif, QStringLiteral("t.gif"), frames));
  ASSERT_EQ(info.Images.size(), 2u);
  EXPECT_EQ(info.Images[1].Width, 64);
  EXPECT_EQ(info.Images[1].Disposal, QString());
}

TEST(GifBuilder, RateControlKeepsEachFrameNearFloydSteinbergFidelity) {
  // Frames of different kinds: the pass's budget is chosen per frame, so each frame's SSIM
  // (the builder's own measure, the same as ffmpeg's) stays within the margin of what the
  // remapped pixels alone give it, and close to Floyd-Steinberg at full strength, while
  // the file shrinks.
  const int w = 160, h = 120;
  std::vector<QImage> frames{ColourFrame(w, h, 1), SceneFrame(w, h, 2)};
  QImage noisy = SceneFrame(w, h, 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x * 31 + y * 17) % 7 == 0) noisy.setPixel(x, y, qRgb((x * 5) & 255, (y * 9) & 255, ((x + y) * 3) & 255));
  frames.push_back(noisy);
  // 0: remapped alone, 1: the defaults, 2: Floyd-Steinberg at full strength alone
  QString file[3];
  for (int i = 0; i < 3; ++i) {
    TVLGIF gif;
    if (i != 1) gif.Tolerance = 0;
    if (i == 2) gif.DitherLevel = 1;
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    file[i] = Write(gif, QStringLiteral("r%1.gif").arg(i), frames);
  }
  const TVLGIF defaults;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    const double plain = GIFPictureSSIM(frames[i], DecodeGifFrame(file[0], int(i), w, h));
    const double ours = GIFPictureSSIM(frames[i], DecodeGifFrame(file[1], int(i), w, h));
    const double diffused = GIFPictureSSIM(frames[i], DecodeGifFrame(file[2], int(i), w, h));
    ASSERT_GT(plain, 0.5);
    EXPECT_GE(ours, plain - double(defaults.FidelityMargin) - 1e-9) << ours << " " << plain;
    EXPECT_GE(ours, diffused - 0.01) << ours << " " << diffused;
  }
  EXPECT_LT(QFileInfo(file[1]).size(), QFileInfo(file[0]).size());
}

TEST(GifBuilder, LzwPassShrinksTheFileAndKeepsDarkChannelsAndDetail) {
  // Smooth red and green ramps (long strings to gain); blue is 0 everywhere, as in the
  // green and red areas of many video frames. The second frame adds fine black stripes
  // (detail to keep).
  QImage smooth(160, 120, QImage::Format_RGB888), striped(160, 120, QImage::Format_RGB888);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      smooth.setPixel(x, y, qRgb(60 + x, 40 + y, 0));
      striped.setPixel(x, y, (y / 8) % 2 && x % 2 ? qRgb(0, 0, 0) : qRgb(60 + x, 40 + y, 0));
    }
  // With full-strength diffusion, half (the default) and none: the pass gains less on
  // pixels that were not diffused, whose runs are long already.
  for (const float dither : {1.f, 0.5f, 0.f})
  for (const QImage* frame : {&smooth, &striped}) {
    const QImage& f = *frame;
    SCOPED_TRACE(frame == &smooth ? "smooth" : "striped");
    SCOPED_TRACE(dither);
    qint64 size[2];
    QImage decoded[2];
    for (int i = 0; i < 2; ++i) {
      TVLGIF gif;
      if (i == 0) gif.Tolerance = 0;  // the remapped pixels alone; 1: the default pass
      gif.DitherLevel = dither;
      gif.GIFWidth = 160;
      gif.GIFHeight = 120;
      const QString file = Write(gif, QStringLiteral("z.gif"), {f});
      size[i] = QFileInfo(file).size();
      decoded[i] = DecodeGifFrame(file, 0, 160, 120);
      ASSERT_FALSE(decoded[i].isNull());
    }
    EXPECT_LT(size[1], dither > 0 ? size[0] * 9 / 10 : size[0] * 97 / 100);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      // A channel that is 0 in the frame stays exactly 0: the palette entries are not left
      // at a rounded mean of 1 or 2.
      int nonZeroBlue = 0;
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) nonZeroBlue += qBlue(decoded[i].pixel(x, y)) != 0;
      EXPECT_EQ(nonZeroBlue, 0);
      if (frame == &smooth) {
        // Without detail to hide errors in, 8 x 8 blocks keep their mean closely (the
        // rate control may take a budget up to where the SSIM loss reaches its margin:
        // about 4 levels of mean on a ramp this smooth).
        for (int by = 0; by < 120; by += 8)
          for (int bx = 0; bx < 160; bx += 8) {
            double d = 0;
            for (int y = by; y < by + 8; ++y)
              for (int x = bx; x < bx + 8; ++x) {
                const QRgb a = f.pixel(x, y), b = decoded[i].pixel(x, y);
                d += qRed(a) - qRed(b) + qGreen(a) - qGreen(b);
              }
            EXPECT_LT(std::abs(d / 64 / 2), 5.0) << bx << "," << by;
          }
      } else {
        int black = 0;  // the stripes survive
        for (int y = 8; y < 16; ++y)
          for (int x = 1; x < 160; x += 2) black += decoded[i].pixel(x, y) == qRgb(0, 0, 0);
        EXPECT_EQ(black, 8 * 80);
      }
    }
  }
}

TEST(GifBuilder, FractalFramesMatchFfmpegFidelityInAFractionOfItsSize) {
  // Frames of ffmpeg's mandelbrot source (smooth gradients, dark channels and fine detail),
  // turned into a GIF by the builder and by ffmpeg's per-frame palette with Floyd-Steinberg;
  // the fidelity is ffmpeg's SSIM against the frames.
  const QString dir = NewTestDir();
  const QString raw = dir + QStringLiteral("/frames.rgb");
  const int w = 320, h = 180, count = 4;
  ASSERT_EQ(RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", QStringLiteral("mandelbrot=size=%1x%2:rate=25").arg(w).arg(h),
                                                  "-frames:v", QString::number(count), "-f", "rawvideo", "-pix_fmt", "rgb24", raw}),
            0);
  const QByteArray bytes = ReadAll(raw);
  ASSERT_EQ(bytes.size(), qsizetype(w) * h * 3 * count);
  const QString size = QStringLiteral("%1x%2").arg(w).arg(h);
  auto ssim = [&](const QString& gif) {
    QByteArray err;
    RunProgram(QStringLiteral("ffmpeg"), {"-hide_banner", "-i", gif, "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", "20/3", "-i", raw,
                                          "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-"},
               nullptr, &err);
    const qsizetype at = err.lastIndexOf("All:");
    return at < 0 ? -1.0 : err.mid(at + 4).split(' ').first().toDouble();
  };
  const QString ffmpegGif = dir + QStringLiteral("/ffmpeg.gif");
  ASSERT_EQ(RunProgram(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", "20/3", "-i", raw,
                                                  "-lavfi", "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=floyd_steinberg",
                                                  "-f", "gif", ffmpegGif}),
            0);
  std::vector<QImage> frames;
  for (int i = 0; i < count; ++i)
    frames.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData()) + qsizetype(i) * w * h * 3, w, h, w * 3, QImage::Format_RGB888).copy());
  double fidelity[2];
  qint64 fileSize[2];
  for (int i = 0; i < 2; ++i) {
    TVLGIF gif;
    if (i == 0) gif.Tolerance = 0;  // Floyd-Steinberg alone; 1: the defaults
    gif.Delay = 150;
    gif.GIFWidth = w;
    gif.GIFHeight = h;
    const QString file = Write(gif, QStringLiteral("k%1.gif").arg(i), frames);
    fidelity[i] = ssim(file);
    fileSize[i] = QFileInfo(file).size();
  }
  const double ffmpegFidelity = ssim(ffmpegGif);
  const qint64 ffmpegSize = QFileInfo(ffmpegGif).size();
  ASSERT_GT(ffmpegFidelity, 0.9);
  // Floyd-Steinberg alone is closer to the frames than ffmpeg's; the defaults stay about as
  // close as ffmpeg in much smaller files.
  EXPECT_GT(fidelity[0], ffmpegFidelity) << fidelity[0] << " " << ffmpegFidelity;
  EXPECT_GT(fidelity[1], ffmpegFidelity - 0.015) << fidelity[1] << " " << ffmpegFidelity;
  EXPECT_LT(fileSize[1], ffmpegSize * 7 / 10) << fileSize[1] << " " << ffmpegSize;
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

// ---- the preview page ------------------------------------------------------------------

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
  EXPECT_EQ(bytes.count("\n"), 49);
  const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 50);  // 49 lines and the empty rest after the last CR LF
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"")));
  EXPECT_EQ(lines[17], QStringLiteral("<table width=\"70%\" height=\"270\" align=\"center\">"));
  const QString url = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  EXPECT_TRUE(url.startsWith(QStringLiteral("file:///")) && !url.startsWith(QStringLiteral("file:////")));
  EXPECT_TRUE(url.contains(QStringLiteral("%20%3Cb%3E&c%20%231.gif"))) << qPrintable(url);
  EXPECT_EQ(lines[18], QStringLiteral("    <tr><td align=\"center\"><img src=\"%1\"></td></tr>").arg(url.toHtmlEscaped()));
  EXPECT_EQ(lines[23], QStringLiteral("        <td class=\"content\">%1</td>").arg(file.toHtmlEscaped()));
  EXPECT_TRUE(lines[23].contains(QStringLiteral("a &lt;b&gt;&amp;c #1.gif")));
  EXPECT_EQ(GIFSizeText(gif), GIFSizeText(QFileInfo(file).size()));
  EXPECT_EQ(lines[27], QStringLiteral("        <td class=\"content\">%1</td>").arg(GIFSizeText(QFileInfo(file).size())));
  EXPECT_EQ(lines[31], QStringLiteral("        <td class=\"content\">32  pixels</td>"));
  EXPECT_EQ(lines[35], QStringLiteral("        <td class=\"content\">240 Pixels</td>"));
  EXPECT_EQ(lines[39], QStringLiteral("        <td class=\"content\">3 times  (0 means loop forever)</td>"));
  EXPECT_EQ(lines[43], QStringLiteral("        <td class=\"content\">2</td>"));
  EXPECT_EQ(lines[46], QString());
  EXPECT_EQ(lines[48], QStringLiteral("</html>"));
  EXPECT_FALSE(bytes.contains("{{"));
  (void)dir;
}

TEST(GifPreview, PlaceholdersMatchWithoutCaseAndValuesAreNotReplacedAgain) {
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
  QDir(usual).removeRecursively();
  QFile::remove(usual);
  ASSERT_TRUE(QFile::link(victim, usual));
  TVLGIF gif;
  gif.GIFWidth = 8;
  gif.GIFHeight = 8;
  Write(gif, QStringLiteral("v.gif"), {ColourFrame(8, 8, 0)});
  const QString page = gif.MakeGIFPreview();
  EXPECT_FALSE(page.startsWith(usual + QLatin1Char('/')));
  EXPECT_TRUE(QDir(victim).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  struct stat st;
  ASSERT_EQ(lstat(QFile::encodeName(QFileInfo(page).path()).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  QFile::remove(usual);

  // Our own folder is used again and again, and the page is replaced each time.
  const QString p1 = gif.MakeGIFPreview();
  const QString p2 = gif.MakeGIFPreview();
  EXPECT_EQ(p1, usual + QStringLiteral("/GIF-Preview.html"));
  EXPECT_EQ(p1, p2);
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

TEST(GifPreview, ANameThatIsNotUtf8LinksToItsFile) {
  TShellOpenRecorder rec;
  TVLGIF gif;
  gif.GIFWidth = 8;
  gif.GIFHeight = 8;
  gif.AddFrame(ColourFrame(8, 8, 0));
  // Latin-1 bytes, as an older system or a copied disk leaves them.
  const QByteArray name = QFile::encodeName(NewTestDir()) + "/caf\xE9 #1.gif";
  gif.GIFFileNameBytes = name;
  gif.GIFFileName = QFile::decodeName(name);
  ASSERT_TRUE(gif.SaveToDisk());
  struct stat st;
  ASSERT_EQ(::stat(name.constData(), &st), 0);
  EXPECT_EQ(qint64(st.st_size), gif.EncodedSize());

  const QString page = gif.MakeGIFPreview();
  const QStringList lines = QString::fromUtf8(ReadAll(page).mid(3)).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 18);
  const QString prefix = QStringLiteral("    <tr><td align=\"center\"><img src=\"");
  ASSERT_TRUE(lines[18].startsWith(prefix)) << lines[18].toStdString();
  const QString src = lines[18].mid(prefix.size()).section(QLatin1Char('"'), 0, 0);
  EXPECT_TRUE(src.endsWith(QStringLiteral("/caf%E9%20%231.gif"))) << src.toStdString();
  // The link, decoded as a browser decodes it, is the file's own name.
  ASSERT_TRUE(src.startsWith(QStringLiteral("file:///")));
  EXPECT_EQ(QByteArray::fromPercentEncoding(src.mid(7).toLatin1()), name);
  EXPECT_EQ(QUrl(src).isValid(), true);
}
