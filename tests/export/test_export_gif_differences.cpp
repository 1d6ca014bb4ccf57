// The animated GIF builder's frame differences: the same pictures in a smaller file.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "export/GIFFrameDifferences.h"
#include "export/GIFRateControl.h"
#include "export/VLGIFForm.h"
#include "export/gif_builder_testutil.h"
#include "export/gif_testutil.h"
#include "support/testenv.h"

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
  // with one pixel far off, is written, and only that block. Up to six unchanged blocks
  // (the default quality's gap) between two changed ones in a row are written with them
  // (their transparent pixels would cut the encoder's strings), a longer run is not.
  const int w = 64, h = 32;
  const float threshold = TVLGIF().ChangeThreshold;
  const int gap = TVLGIF().GapBlocks;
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
    QRect Changed;     // empty: nothing
    int Written = -1;  // pixels written in it; -1: all of it
  };
  // A bright block's mean moved far, at these columns of blocks in row 2.
  auto movedBlocks = [](std::vector<int> columns) {
    return [columns](QImage& f) {
      for (const int c : columns)
        for (int y = 8; y < 12; ++y)
          for (int x = 4 * c; x < 4 * c + 4; ++x) f.setPixel(x, y, qRgba(240, 200, 200, 255));
    };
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
      {"a bright block moved 40 steps in red", false, movedBlocks({2}), QRect(8, 8, 4, 4)},
      {"two such blocks six blocks apart", false, movedBlocks({1, 8}), QRect(4, 8, 32, 4)},
      {"two such blocks seven blocks apart", false, movedBlocks({1, 9}), QRect(4, 8, 36, 4), 2 * 16},
      {"one pixel far off", true, [](QImage& f) { f.setPixel(13, 21, qRgba(20, 230, 20, 255)); }, QRect(12, 20, 4, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage reference;
    const QImage first = base(c.Textured);
    EXPECT_TRUE(GIFFrameDelta(first, reference, threshold, gap).First);
    QImage next = first.copy();
    c.Change(next);
    const TGIFFrameDelta d = GIFFrameDelta(next, reference, threshold, gap);
    const size_t written = size_t(std::count(d.Keep.begin(), d.Keep.end(), uint8_t(0)));
    if (c.Changed.isEmpty()) {
      EXPECT_EQ(written, 0u);
      continue;
    }
    EXPECT_EQ(QRect(d.Left, d.Top, d.Width, d.Height), c.Changed);
    EXPECT_EQ(written, size_t(c.Written >= 0 ? c.Written : c.Changed.width() * c.Changed.height()));
    // The block's new colours are what later frames are compared with.
    EXPECT_EQ(GIFFrameDelta(next, reference, threshold, gap).Keep, std::vector<uint8_t>(1, 1));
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
