// The animated GIF builder's colour reduction: the quality setting, the rate control and
// the LZW-aware pass, against the frames and against ffmpeg.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "export/GIFFrameReduction.h"
#include "export/GIFRateControl.h"
#include "export/VLGIFForm.h"
#include "export/gif_builder_testutil.h"
#include "export/gif_testutil.h"
#include "support/testenv.h"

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

TEST(GifBuilder, RateControlTakesTheBudgetOfTheFrameBeforeOnlyInTheSameScene) {
  // A frame remapped to a 6 x 6 x 6 cube with a pattern of noise as diffusion leaves it;
  // the pass run on it with the hint of a frame before.
  const int w = 160, h = 120;
  const QImage rgba = gif_detail::OpaqueRGBA(SceneFrame(w, h, 4));
  TGIFFrame remapped;
  remapped.Width = w;
  remapped.Height = h;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) remapped.Palette.insert(remapped.Palette.end(), {uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b)});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uchar* p = rgba.constScanLine(y) + 4 * x;
      const int noise = ((x * 7 + y * 3) % 5 - 2) * 8;
      int level[3];
      for (int c = 0; c < 3; ++c) level[c] = std::clamp((p[c] + noise + 25) / 51, 0, 5);
      remapped.Pixels.push_back(uint8_t(36 * level[0] + 6 * level[1] + level[2]));
    }
  auto picture = [&](const TGIFFrame& f) {
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* c = f.Palette.data() + 3 * size_t(f.Pixels[size_t(y * w + x)]);
        img.setPixel(x, y, qRgb(c[0], c[1], c[2]));
      }
    return img;
  };
  const TVLGIF defaults;
  const float b0 = defaults.Tolerance, margin = defaults.FidelityMargin;
  const double plain = GIFPictureSSIM(rgba, picture(remapped));
  TGIFFrame alone = remapped;
  const TGIFBudgetHint own = gif_detail::LzwAwarePass(rgba, b0, margin, nullptr, -1, alone);
  ASSERT_NE(alone.Pixels, remapped.Pixels);
  EXPECT_NEAR(own.Plain, plain, 1e-9);
  EXPECT_GT(own.Budget, 0.f);
  // The hint of a frame of another scene is left alone; that of the same scene is taken,
  // far off as it may be, and the frame still keeps within the margin.
  struct Case {
    const char* name;
    TGIFBudgetHint before;
    bool taken;
  } cases[] = {{"another scene", {b0 * 100, plain - 0.05}, false},
               {"same scene, far too large", {b0 * 100, plain + 0.005}, true},
               {"same scene, far too small", {b0 / 100, plain}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGIFFrame f = remapped;
    const TGIFBudgetHint after = gif_detail::LzwAwarePass(rgba, b0, margin, nullptr, -1, f, c.before);
    EXPECT_EQ(f.Pixels == alone.Pixels, !c.taken);
    EXPECT_EQ(after.Budget == own.Budget, !c.taken);
    EXPECT_GE(GIFPictureSSIM(rgba, picture(f)), plain - double(margin) - 1e-9);
  }
}

TEST(GifBuilder, BudgetHandedOnAlongFlatFramesStaysBounded) {
  // On a flat frame no budget loses anything, so every pass tries four times the one before;
  // what one frame hands on to the next must not grow without end (up to infinity, which
  // the pass cannot take) along a long still title.
  const int w = 64, h = 48;
  QImage flat(w, h, QImage::Format_RGBA8888);
  flat.fill(qRgba(40, 90, 160, 255));
  const TVLGIF defaults;
  TGIFBudgetHint hint;
  for (int i = 0; i < 40; ++i) {
    TGIFFrame f;
    f.Width = w;
    f.Height = h;
    f.Palette = {40, 90, 160, 0, 0, 0};
    f.Pixels.assign(size_t(w * h), 0);
    hint = gif_detail::LzwAwarePass(flat, defaults.Tolerance, defaults.FidelityMargin, nullptr, -1, f, hint);
    ASSERT_LE(hint.Budget, 1000 * defaults.Tolerance) << i;
    ASSERT_EQ(f.Pixels, std::vector<uint8_t>(size_t(w * h), 0));
  }
}

TEST(GifBuilder, ChangedSettingsStartTheRateControlAfresh) {
  // A frame after a change of quality is reduced as it would be first in a file of its own,
  // not from the budget found with the settings before.
  const int w = 160, h = 120;
  TVLGIF changed, fresh;
  for (TVLGIF* gif : {&changed, &fresh}) {
    gif->Workers = 2;
    gif->GIFWidth = w;
    gif->GIFHeight = h;
  }
  changed.SetQuality(85);
  changed.AddFrame(SceneFrame(w, h, 1));
  changed.SetQuality(TVLGIF::kDefaultQuality);
  changed.AddFrame(SceneFrame(w, h, 2));
  fresh.AddFrame(SceneFrame(w, h, 2));
  EXPECT_EQ(changed.Frame(1).Palette, fresh.Frame(0).Palette);
  EXPECT_EQ(changed.Frame(1).Compressed, fresh.Frame(0).Compressed);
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
