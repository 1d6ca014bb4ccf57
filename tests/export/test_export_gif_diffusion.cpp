// The GIF encoder's own Floyd-Steinberg diffusion: the nearest palette entry against a search
// of every entry, and the pixels against libimagequant's own remap.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <omp.h>
#include <libimagequant.h>
#include <random>
#include <vector>

#include "export/GIFPaletteDiffusion.h"

using namespace gif_detail;

namespace {

float Distance(const float* p, const float* c) {
  const float dr = p[0] - c[0], dg = p[1] - c[1], db = p[2] - c[2];
  return dg * dg + (dr * dr + db * db);
}

// Palettes in the quantizer's space: spread over the cube, crowded into a corner of it (as a
// frame's palette often is), with repeated entries, and the smallest.
std::vector<std::vector<float>> Palettes() {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> unit(0.f, 1.f);
  std::vector<std::vector<float>> out;
  std::vector<float> spread, crowded, repeated;
  for (int i = 0; i < 256 * 3; ++i) spread.push_back(unit(rng));
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) crowded.push_back(0.6f + 0.03f * unit(rng) + 0.01f * float(c));
  for (int i = 0; i < 40; ++i)
    for (int c = 0; c < 3; ++c) repeated.push_back(float((i / 4) % 3) * 0.4f + 0.05f * float(c));
  out = {spread, crowded, repeated, {0.5f, 0.5f, 0.5f}, {0.f, 0.f, 0.f, 1.f, 1.f, 1.f}};
  return out;
}

QImage Frame(int w, int h, int kind) {
  QImage img(w, h, QImage::Format_RGBA8888);
  std::mt19937 rng{unsigned(kind)};
  for (int y = 0; y < h; ++y) {
    uchar* p = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) {
        int v = 0;
        if (kind == 0) v = (x * 255 / std::max(1, w - 1) + c * 40 * y / std::max(1, h)) & 255;  // gradients
        if (kind == 1) v = int(128 + 100 * std::sin(0.07 * x * (c + 1)) * std::cos(0.05 * y)) + int(rng() % 9) - 4;  // waves with noise
        if (kind == 2) v = ((x / 7 + y / 5) % 3 == c) ? 250 : int(rng() % 256);  // blocks of pure colour in noise
        p[4 * x + c] = uchar(std::clamp(v, 0, 255));
      }
      p[4 * x + 3] = 255;
    }
  }
  return img;
}

}  // namespace

TEST(GifDiffusion, NearestEntryIsTheNearestOfAll) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> around(-0.11f, 1.11f), far(-0.5f, 1.5f), near(-0.005f, 0.005f);
  for (const std::vector<float>& pal : Palettes()) {
    TNearestPaletteEntry nearest(pal);
    const int n = int(pal.size() / 3);
    for (int t = 0; t < 60000; ++t) {
      float c[3];
      for (float& v : c) v = t % 10 == 0 ? far(rng) : around(rng);
      if (t % 3 == 0)  // next to an entry, among its nearest neighbours
        for (int k = int(rng() % unsigned(n)), i = 0; i < 3; ++i) c[i] = pal[3 * size_t(k) + size_t(i)] + near(rng);
      const int guess = int(rng() % unsigned(n));
      float best = std::numeric_limits<float>::infinity();
      for (int k = 0; k < n; ++k) best = std::min(best, Distance(pal.data() + 3 * k, c));
      const int found = nearest.Find(c, guess);
      ASSERT_EQ(Distance(pal.data() + 3 * found, c), best) << "palette of " << n << ", colour " << c[0] << " " << c[1] << " " << c[2];
      if (Distance(pal.data() + 3 * guess, c) == best) {
        EXPECT_EQ(found, guess);  // a tie keeps the guess
      }
    }
  }
}

// The pixels are those of libimagequant's remap at the speeds without its dither map.
TEST(GifDiffusion, PixelsAreThoseOfLibimagequantsRemap) {
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);  // as frames are reduced
  for (int kind = 0; kind < 3; ++kind)
    for (const float level : {0.5f, 1.f}) {
      const QImage img = Frame(97, 61, kind);
      std::vector<void*> rows;
      for (int y = 0; y < img.height(); ++y) rows.push_back(const_cast<uchar*>(img.constScanLine(y)));
      liq_attr* attr = liq_attr_create();
      liq_set_speed(attr, 8);
      liq_set_max_colors(attr, kind == 2 ? 16 : 256);
      liq_image* li = liq_image_create_rgba_rows(attr, rows.data(), img.width(), img.height(), 0.7);
      liq_result* res = nullptr;
      ASSERT_EQ(liq_image_quantize(li, attr, &res), LIQ_OK);
      const liq_palette* pal = liq_get_palette(res);
      std::vector<uint8_t> rgb;
      for (unsigned i = 0; i < pal->count; ++i) rgb.insert(rgb.end(), {pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
      TDiffusionSettings s;
      s.Gamma = 0.7;
      s.Level = level;
      std::vector<uint8_t> ours(size_t(img.width()) * size_t(img.height())), theirs(ours.size());
      DiffuseOntoPalette(img, rgb, s, ours.data());
      liq_set_dithering_level(res, level);
      ASSERT_EQ(liq_write_remapped_image(res, li, theirs.data(), theirs.size()), LIQ_OK);
      EXPECT_EQ(ours, theirs) << "frame " << kind << ", level " << level;
      liq_result_destroy(res);
      liq_image_destroy(li);
      liq_attr_destroy(attr);
    }
  omp_set_num_threads(threads);
}
