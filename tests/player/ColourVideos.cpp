#include "ColourVideos.h"

#include <QDir>
#include <QFile>

#include <vector>

#include "TestVideos.h"

#ifndef KC_BINARY_DIR
#define KC_BINARY_DIR "."
#endif

namespace {

// Bumped whenever the set of videos changes, so that stale folders are remade.
const char kVersion[] = "colour-videos-2";

// ffmpeg's tone mapping of PQ and HLG to SDR BT.709 (Hable, no desaturation).
const QString kToneMapChain = QStringLiteral(
    "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
    "zscale=t=bt709:m=bt709:r=tv,format=rgb24");

QString TestSource(int w, int h, double seconds) {
  return QStringLiteral("testsrc2=s=%1x%2:r=25:d=%3").arg(w).arg(h).arg(seconds);
}

// The SDR test source made HDR: white becomes 1000 cd/m2 in BT.2020 with transfer trc.
QString ToHdr(const QString& trc) {
  return QStringLiteral("zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=%1:m=2020_ncl:p=2020:r=tv:npl=1000,"
                        "format=yuv420p10le")
      .arg(trc);
}

QStringList X265(const QString& params, const QString& trc) {
  return {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error:keyint=25:" + params,
          "-color_primaries", "bt2020", "-color_trc", trc, "-colorspace", "bt2020nc"};
}

// HDR10 metadata: a 4000 cd/m2 mastering display, content up to 2000 cd/m2.
const QString kHdr10 = QStringLiteral(
    "hdr10=1:repeat-headers=1:master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)"
    "L(40000000,50):max-cll=2000,400");

QStringList H264(const QString& space, const QString& range) {
  return {"-c:v", "libx264", "-crf", "12", "-colorspace", space, "-color_range", range};
}

QString SdrRef(const QString& matrix, const QString& range) {
  return QStringLiteral("scale=in_color_matrix=%1:in_range=%2,format=rgb24").arg(matrix, range);
}

}  // namespace

const std::vector<TColourVideo>& ColourVideos() {
  static const std::vector<TColourVideo> v = {
      {"hdr_pq_1280x720.mp4", TestSource(1280, 720, 1), ToHdr("smpte2084"), X265(kHdr10, "smpte2084"),
       kToneMapChain, true},
      // Two seconds, without metadata: also the HLG file of the frame-accuracy sweep.
      {"hdr_hlg_1280x720.mp4", TestSource(1280, 720, 2), ToHdr("arib-std-b67"), X265("bframes=3", "arib-std-b67"),
       kToneMapChain, true},
      // Tagged BT.601 at a size whose untagged default is BT.709, and the other way round.
      {"sdr_bt601_1280x720.mp4", TestSource(1280, 720, 1),
       "scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", H264("smpte170m", "tv"), SdrRef("bt601", "tv")},
      {"sdr_bt709_640x360.mp4", TestSource(640, 360, 1), "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
       H264("bt709", "tv"), SdrRef("bt709", "tv")},
      // Only the primaries tagged: the matrix goes with them.
      {"sdr_primaries_bt709_640x360.mp4", TestSource(640, 360, 1),
       "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p",
       {"-c:v", "libx264", "-crf", "12", "-color_primaries", "bt709"}, SdrRef("bt709", "tv")},
      // Full range tagged on an ordinary pixel format, and JPEG-range MJPEG at 1280 x 720.
      {"sdr_full_range_640x360.mp4", TestSource(640, 360, 1),
       "scale=out_color_matrix=bt709:out_range=pc,format=yuv420p", H264("bt709", "pc"), SdrRef("bt709", "pc")},
      {"mjpeg_1280x720.avi", TestSource(1280, 720, 1), "format=yuvj420p", {"-c:v", "mjpeg", "-q:v", "2"},
       SdrRef("bt601", "pc")},
  };
  return v;
}

QString ColourVideoFolder() {
  const QString dir = QStringLiteral(KC_BINARY_DIR "/testvideos-colour/");
  QDir().mkpath(dir);
  return dir;
}

namespace {
bool Ffmpeg(const QStringList& args, QString* error) {
  QByteArray err;
  const int rc = RunTool(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args,
                         nullptr, &err);
  if (rc != 0 && error) *error = QStringLiteral("ffmpeg %1 failed: %2").arg(args.join(' '), QString::fromLocal8Bit(err));
  return rc == 0;
}
}  // namespace

bool MakeColourVideos(const QString& folder, QString* error) {
  const QString stamp = folder + "version.txt";
  QFile sf(stamp);
  if (sf.open(QIODevice::ReadOnly) && sf.readAll().trimmed() == kVersion) return true;
  sf.close();
  for (const TColourVideo& v : ColourVideos())
    if (!Ffmpeg(QStringList{"-f", "lavfi", "-i", v.Input, "-vf", v.Filter} + v.Codec + QStringList{folder + v.Name},
                error))
      return false;
  if (!sf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  sf.write(kVersion);
  return true;
}

bool MakeHdrBenchVideo(const QString& file, int frames, QString* error) {
  if (QFile::exists(file)) return true;
  return Ffmpeg(QStringList{"-f", "lavfi", "-i", TestSource(1920, 1080, frames / 25.0), "-vf", ToHdr("smpte2084")} +
                    X265(kHdr10, "smpte2084") + QStringList{file},
                error);
}
