// The player's colours: HDR video (PQ, HLG) comes out tone-mapped to SDR BT.709 as ffmpeg's
// zscale + tonemap chain makes it, SDR video by its matrix and range tags, each compared on
// the same frame with ffmpeg's own conversion.
#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

#include "ColourVideos.h"
#include "TestVideos.h"
#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/HdrToSdr.h"

#include <libavutil/mastering_display_metadata.h>
#include "support/testenv.h"

// Test names and messages show the file's name.
void PrintTo(const TColourVideo& v, std::ostream* os) { *os << v.Name.toStdString(); }

namespace {

constexpr int kFrame = 10;

// ffmpeg's picture of frame kFrame through the filter chain, or a null picture.
QImage FfmpegFrame(const QString& file, const QString& chain, int w, int h) {
  QByteArray out;
  const int rc = RunTool(QStringLiteral("ffmpeg"),
                         {"-hide_banner", "-loglevel", "error", "-i", file, "-vf",
                          QStringLiteral("select=eq(n\\,%1),").arg(kFrame) + chain, "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "-"},
                         &out);
  if (rc != 0 || out.size() != qsizetype(w) * h * 3) return QImage();
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y) memcpy(img.scanLine(y), out.constData() + qsizetype(y) * w * 3, size_t(w) * 3);
  return img;
}

struct TLook {
  double Saturation = 0, Lightness = 0;  // HSL means over the picture, 0 to 1
};

TLook Look(const QImage& img) {
  double s = 0, l = 0;
  for (int y = 0; y < img.height(); ++y) {
    const uchar* p = img.constScanLine(y);
    for (int x = 0; x < img.width(); ++x, p += 3) {
      const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
      const double light = (hi + lo) / 510.0;
      l += light;
      if (hi != lo) s += (hi - lo) / 255.0 / (1 - std::abs(2 * light - 1));
    }
  }
  const double n = double(img.width()) * img.height();
  return {s / n, l / n};
}

// Mean absolute difference per channel, in levels.
double MeanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* p = a.constScanLine(y);
    const uchar* q = b.constScanLine(y);
    for (int x = 0; x < a.width() * 3; ++x) sum += std::abs(int(p[x]) - int(q[x]));
  }
  return sum / (double(a.width()) * a.height() * 3);
}

class PlayerColourTest : public ::testing::TestWithParam<TColourVideo> {
 protected:
  static void SetUpTestSuite() {
    QString err;
    ASSERT_TRUE(LoadMediaLibrariesForTests(&err)) << err.toStdString();
    ASSERT_TRUE(MakeColourVideos(ColourVideoFolder(), &err)) << err.toStdString();
  }
};

TEST_P(PlayerColourTest, CapturedFrameMatchesFfmpegsConversion) {
  const TColourVideo& v = GetParam();
  const QString file = ColourVideoFolder() + v.Name;
  const std::vector<int64_t> times = ProbeFrameTimes(file);
  ASSERT_GT(times.size(), size_t(kFrame));
  TFFPlayer p;
  ASSERT_TRUE(p.Open(file, nullptr, true));
  p.Seek(times[kFrame], sfExact, true);
  const QImage ours = p.CurrentFrame().convertToFormat(QImage::Format_RGB888);
  ASSERT_FALSE(ours.isNull());
  const QImage ref = FfmpegFrame(file, v.Reference, ours.width(), ours.height());
  ASSERT_FALSE(ref.isNull()) << "ffmpeg gave no picture";
  if (v.Hdr) {
    const TLook a = Look(ours), b = Look(ref);
    EXPECT_GE(a.Saturation, 0.8 * b.Saturation) << a.Saturation << " against " << b.Saturation;
    EXPECT_NEAR(a.Lightness, b.Lightness, 0.15);
    // Closer than that: the same curve with the same peak (the metadata's where there is some).
    EXPECT_LT(MeanDifference(ours, ref), 4.0);
  } else {
    EXPECT_LE(MeanDifference(ours, ref), 1.0);
  }
}

// Formats read through the scaler (here semi-planar P010, as hardware decoders give) come
// out as the planar ones do, but for the chroma interpolation.
TEST_F(PlayerColourTest, HdrInAnotherPixelFormatGivesTheSamePicture) {
  const QString file = ColourVideoFolder() + "hdr_pq_1280x720.mp4";
  QImage pictures[2];
  for (int i = 0; i < 2; ++i) {
    TFFPlayer p;
    if (i == 1) p.SetVideoFilters(QStringLiteral("format=p010le"));
    ASSERT_TRUE(p.Open(file, nullptr, true));
    pictures[i] = p.CurrentFrame().convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(pictures[i].isNull());
  }
  EXPECT_LT(MeanDifference(pictures[0], pictures[1]), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Videos, PlayerColourTest, ::testing::ValuesIn(ColourVideos()),
                         [](const ::testing::TestParamInfo<TColourVideo>& i) {
                           return i.param.Name.section('.', 0, 0).toStdString();
                         });

// The peak the curve is normalised to: content light level first, then the mastering
// display's maximum, else 1000 cd/m2; never below 100 cd/m2 (units of 100 cd/m2).
TEST(HdrSignalPeak, ContentLightThenMasteringThenDefault) {
  struct TCase {
    unsigned MaxCll;      // 0: no content light level
    int MasteringNits;    // 0: no mastering display metadata
    double Peak;
  } cases[] = {{0, 0, 10}, {2000, 4000, 20}, {0, 4000, 40}, {0, -1, 10}, {50, 0, 1}};
  for (const TCase& c : cases) {
    AVContentLightMetadata cll{};
    cll.MaxCLL = c.MaxCll;
    AVMasteringDisplayMetadata md{};
    md.has_luminance = c.MasteringNits > 0;
    md.max_luminance = AVRational{std::max(c.MasteringNits, 0), 1};
    AVFrameSideData sd[2]{};
    sd[0].type = AV_FRAME_DATA_CONTENT_LIGHT_LEVEL;
    sd[0].data = reinterpret_cast<uint8_t*>(&cll);
    sd[0].size = sizeof cll;
    sd[1].type = AV_FRAME_DATA_MASTERING_DISPLAY_METADATA;
    sd[1].data = reinterpret_cast<uint8_t*>(&md);
    sd[1].size = sizeof md;
    AVFrameSideData* list[2];
    int n = 0;
    if (c.MasteringNits) list[n++] = &sd[1];  // mastering first: the order in the frame does not matter
    if (c.MaxCll) list[n++] = &sd[0];
    AVFrame f{};
    f.side_data = list;
    f.nb_side_data = n;
    EXPECT_DOUBLE_EQ(HdrSignalPeak(&f), c.Peak) << c.MaxCll << " " << c.MasteringNits;
  }
}

}  // namespace
