#include "TestVideos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>

#ifndef KC_BINARY_DIR
#define KC_BINARY_DIR "."
#endif

namespace {

// Bumped whenever the set of videos changes, so that stale folders are remade.
const char kVersion[] = "player-videos-9";

// The index pattern as a geq expression for a picture of any size.
QString Pattern() {
  return QStringLiteral(
      "geq=lum='st(0,floor(X*4/W)+4*floor(Y*4/H));"
      "if(eq(ld(0),0),255,if(eq(ld(0),3),0,255*mod(floor(N/pow(2,ld(0)-1-gt(ld(0),3))),2)))':cb=128:cr=128");
}

QString Color(int w, int h, const QString& rate, double seconds) {
  return QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4").arg(w).arg(h).arg(rate).arg(seconds);
}

const QStringList kX264 = {"-c:v", "libx264", "-preset", "veryfast", "-bf", "3", "-g", "50", "-crf", "28"};
const QStringList kSine = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100"};

struct TRecipe {
  QString Name;
  QString Input;
  QString Filter;
  QStringList Extra;   // more inputs (before the codec options)
  QStringList Codec;
};

std::vector<TRecipe> Recipes() {
  const QString p = Pattern();
  std::vector<TRecipe> r;
  r.push_back({"h264_25_bframes_aac.mp4", Color(160, 120, "25", 4), p + ",format=yuv420p", kSine,
               kX264 + QStringList{"-x264-params", "open_gop=1", "-c:a", "aac", "-b:a", "64k", "-shortest"}});
  r.push_back({"vp9_29.97.webm", Color(160, 120, "30000/1001", 3), p + ",format=yuv420p", {},
               {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-g", "30", "-b:v", "300k"}});
  r.push_back({"mpeg4_60.avi", Color(160, 120, "60", 3), p + ",format=yuv420p", {},
               {"-c:v", "mpeg4", "-bf", "2", "-g", "30", "-q:v", "4"}});
  r.push_back({"mjpeg_25.mov", Color(160, 120, "25", 2), p + ",format=yuvj420p", {},
               {"-c:v", "mjpeg", "-q:v", "5"}});
  r.push_back({"mpeg2_29.97.ts", Color(160, 120, "30000/1001", 3), p + ",format=yuv420p", {},
               {"-c:v", "mpeg2video", "-bf", "2", "-g", "15", "-q:v", "4"}});
  r.push_back({"h264_120.mp4", Color(160, 120, "120", 2), p + ",format=yuv420p", {}, kX264});
  // Variable frame rate: gaps of 55, 55 and 10 ms in turn.
  r.push_back({"h264_vfr.mp4", Color(160, 120, "25", 3),
               p + ",setpts='(N*40+15*mod(N\\,3))/1000/TB',format=yuv420p", {},
               kX264 + QStringList{"-fps_mode", "passthrough", "-video_track_timescale", "1000"}});
  r.push_back({"h264_641x481.mp4", Color(640, 480, "25", 2), "scale=641:481," + p + ",format=yuv444p", {}, kX264});
  // Stored lying on its side; the display rotation (added below) stands it upright.
  r.push_back({"rotated_raw.mp4", Color(120, 160, "25", 2), p + ",transpose=clock,format=yuv420p", {}, kX264});
  // Damaged in the middle (bytes overwritten below).
  r.push_back({"mpeg2_damaged.ts", Color(160, 120, "25", 3), p + ",format=yuv420p", {},
               {"-c:v", "mpeg2video", "-bf", "2", "-g", "12", "-q:v", "4"}});
  // For the frame-accuracy sweep. Frames dropped with their original times kept (a
  // variable frame rate), in Matroska (millisecond times) and MP4.
  const QString dropped = p + ",select='not(eq(mod(n\\,7)\\,3))*not(eq(mod(n\\,11)\\,5))',format=yuv420p";
  const QStringList passthrough = {"-fps_mode", "passthrough"};
  r.push_back({"h264_vfr_dropped.mkv", Color(160, 120, "25", 3), dropped, {}, kX264 + passthrough});
  r.push_back({"h264_vfr_dropped.mp4", Color(160, 120, "25", 3), dropped, {}, kX264 + passthrough});
  // NTSC rates in Matroska, whose millisecond times round every frame's start.
  r.push_back({"hevc_23.976.mkv", Color(160, 120, "24000/1001", 3), p + ",format=yuv420p", {},
               {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params", "keyint=24:bframes=3:log-level=error"}});
  r.push_back({"h264_29.97.mkv", Color(160, 120, "30000/1001", 3), p + ",format=yuv420p", {}, kX264});
  // MPEG-4 Part 2 with packed B-frames in AVI (as Xvid and DivX write them): the container
  // has no times for most frames.
  r.push_back({"xvid_packed_bframes.avi", Color(160, 120, "25", 3), p + ",format=yuv420p", {},
               {"-c:v", "libxvid", "-bf", "2", "-g", "24", "-q:v", "4"}});
  // HEVC with open groups of pictures: the leading pictures of each group refer to the one before.
  r.push_back({"hevc_open_gop.mp4", Color(160, 120, "25", 3), p + ",format=yuv420p", {},
               {"-c:v", "libx265", "-preset", "ultrafast", "-x265-params",
                "keyint=24:min-keyint=24:scenecut=0:open-gop=1:bframes=4:b-adapt=2:frame-threads=1:log-level=error"}});
  // H.264 with B-frames for the damaged copy below and the one with decode times only.
  r.push_back({"h264_bframes_raw.mp4", Color(160, 120, "25", 3), p + ",format=yuv420p", {}, kX264});
  // Sources of the files cut with stream copy below: 30 frames a second, a key frame every
  // 60 frames, with and without B-frames.
  const QStringList gop60 = {"-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-keyint_min", "60",
                             "-sc_threshold", "0", "-crf", "28"};
  r.push_back({"cut_source_bframes.mp4", Color(160, 120, "30", 6), p + ",format=yuv420p", {},
               gop60 + QStringList{"-bf", "3"}});
  r.push_back({"cut_source_ipp.mp4", Color(160, 120, "30", 6), p + ",format=yuv420p", {}, gop60 + QStringList{"-bf", "0"}});
  // Motion JPEG in Matroska, for the copy with two pairs of frames sharing a time.
  r.push_back({"mjpeg_30_raw.mkv", Color(160, 120, "30", 3), p + ",format=yuvj420p", {}, {"-c:v", "mjpeg", "-q:v", "5"}});
  r.push_back({"audio_only.m4a", "sine=frequency=440:sample_rate=44100:d=1", "", {}, {"-c:a", "aac"}});
  // Colour conversion: pure red, untagged (BT.601 by its size) and tagged BT.709 at the same size.
  r.push_back({"red_untagged.mp4", "color=c=red:s=160x120:r=25:d=0.2", "format=yuv420p", {},
               {"-c:v", "libx264", "-crf", "10"}});
  // Untagged at 1280 x 720: converted with BT.709, as players take such a stream to be.
  r.push_back({"red_untagged_1280x720.mp4", "color=c=red:s=1280x720:r=25:d=0.2",
               "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", {}, {"-c:v", "libx264", "-crf", "10"}});
  r.push_back({"red_bt709.mp4", "color=c=red:s=160x120:r=25:d=0.2",
               "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", {},
               {"-c:v", "libx264", "-crf", "10", "-colorspace", "bt709", "-color_primaries", "bt709",
                "-color_trc", "bt709"}});
  return r;
}

bool Ffmpeg(const QStringList& args, QString* error) {
  QByteArray err;
  const int rc = RunTool(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + args, nullptr, &err);
  if (rc != 0 && error) *error = QStringLiteral("ffmpeg %1 failed: %2").arg(args.join(' '), QString::fromLocal8Bit(err));
  return rc == 0;
}

}  // namespace

int RunTool(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(30000)) return -1;
  p.closeWriteChannel();
  p.waitForFinished(-1);
  if (out) *out = p.readAllStandardOutput();
  if (err) *err = p.readAllStandardError();
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString TestVideoFolder() {
  const QString dir = QStringLiteral(KC_BINARY_DIR "/testvideos/");
  QDir().mkpath(dir);
  return dir;
}

QStringList PlayableTestVideos() {
  return {"h264_25_bframes_aac.mp4", "vp9_29.97.webm", "mpeg4_60.avi", "mjpeg_25.mov", "mpeg2_29.97.ts",
          "h264_120.mp4", "h264_vfr.mp4", "h264_641x481.mp4", "rotated.mp4"};
}

QStringList BrokenTestVideos() {
  return {"missing.mp4", "empty.mp4", "random_bytes.mp4", "truncated.mp4", "audio_only.m4a"};
}

bool MakeTestVideos(const QString& folder, QString* error) {
  const QString stamp = folder + "version.txt";
  QFile sf(stamp);
  if (sf.open(QIODevice::ReadOnly) && sf.readAll().trimmed() == kVersion) return true;
  sf.close();
  for (const TRecipe& r : Recipes()) {
    QStringList args{"-f", "lavfi", "-i", r.Input};
    args += r.Extra;
    if (!r.Filter.isEmpty()) args += QStringList{"-vf", r.Filter};
    args += r.Codec;
    args += folder + r.Name;
    if (!Ffmpeg(args, error)) return false;
  }
  // The display rotation is written when the stream is copied into a new file.
  if (!Ffmpeg({"-i", folder + "rotated_raw.mp4", "-c", "copy", "-metadata:s:v:0", "rotate=90", folder + "rotated.mp4"}, error))
    return false;
  // Presentation times written equal to the decode times (as some cameras do): the
  // container's times no longer say which picture comes when.
  if (!Ffmpeg({"-i", folder + "h264_bframes_raw.mp4", "-c", "copy", "-bsf:v", "setts=pts=DTS-STARTDTS:dts=DTS-STARTDTS",
               folder + "h264_dts_only.mp4"}, error))
    return false;
  // Cut with stream copy, as users cut clips: from a key frame (2 s) and from a frame in the
  // middle of a group (2.5 s, 3.3 s), to the end or for 2 seconds. The edit list starts the
  // video at the cut; the frames from the key frame before it up to the cut are decoded
  // but never shown.
  for (const char* src : {"bframes", "ipp"}) {
    const QString in = folder + QStringLiteral("cut_source_%1.mp4").arg(src);
    for (const char* ext : {"mp4", "mov"}) {
      const bool mov = qstrcmp(ext, "mov") == 0;
      const QStringList tail = mov ? QStringList{"-t", "2"} : QStringList{};
      if (!Ffmpeg(QStringList{"-ss", "2", "-i", in, "-c", "copy"} + tail +
                      QStringList{folder + QStringLiteral("cut_%1_key.%2").arg(src, ext)},
                  error) ||
          !Ffmpeg(QStringList{"-ss", mov ? "3.3" : "2.5", "-i", in, "-c", "copy"} + tail +
                      QStringList{folder + QStringLiteral("cut_%1_nonkey.%2").arg(src, ext)},
                  error))
        return false;
    }
  }
  // An empty edit first: the video starts a second into the file.
  if (!Ffmpeg({"-itsoffset", "1", "-i", folder + "cut_source_bframes.mp4", "-c", "copy", "-t", "3",
               folder + "edit_delayed.mp4"}, error))
    return false;
  // Frames 30 and 60 stamped with the times of frames 29 and 59.
  if (!Ffmpeg({"-i", folder + "mjpeg_30_raw.mkv", "-c", "copy", "-bsf:v",
               "setts=ts='if(eq(N\\,30)+eq(N\\,60)\\,PREV_INPTS\\,TS)'", folder + "mjpeg_shared_times.mkv"},
              error))
    return false;
  // A few bytes flipped inside pictures in the middle of an MP4 file (its index, at the end, is whole).
  if (!Ffmpeg({"-i", folder + "h264_bframes_raw.mp4", "-c", "copy", folder + "h264_damaged.mp4"}, error)) return false;
  {
    QFile f(folder + "h264_damaged.mp4");
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray b = f.readAll();
    for (const double at : {0.45, 0.46, 0.62})
      for (int k = 0; k < 3; ++k) b[int(b.size() * at) + 16 * k] = char(b[int(b.size() * at) + 16 * k] ^ 0x5a);
    f.seek(0);
    f.write(b);
  }
  // Broken files.
  QFile src(folder + "h264_25_bframes_aac.mp4");
  if (!src.open(QIODevice::ReadOnly)) return false;
  const QByteArray whole = src.readAll();
  QFile t(folder + "truncated.mp4");
  if (!t.open(QIODevice::WriteOnly)) return false;
  t.write(whole.left(whole.size() / 2));  // the index (at the end) is missing
  t.close();
  QFile e(folder + "empty.mp4");
  if (!e.open(QIODevice::WriteOnly)) return false;
  e.close();
  QRandomGenerator gen(4);
  QByteArray noise(65536, 0);
  for (char& c : noise) c = char(gen.bounded(256));
  QFile n(folder + "random_bytes.mp4");
  if (!n.open(QIODevice::WriteOnly)) return false;
  n.write(noise);
  n.close();
  QFile dm(folder + "mpeg2_damaged.ts");
  if (!dm.open(QIODevice::ReadWrite)) return false;
  QByteArray ts = dm.readAll();
  for (int i = ts.size() * 2 / 5; i < ts.size() * 2 / 5 + 3000 && i < ts.size(); ++i)
    if (i % 188 != 0) ts[i] = char(gen.bounded(256));  // keep the sync bytes: damaged payloads
  dm.seek(0);
  dm.write(ts);
  dm.close();
  QFile::remove(folder + "missing.mp4");
  if (!sf.open(QIODevice::WriteOnly)) return false;
  sf.write(kVersion);
  return true;
}

int ReadFrameIndex(const QImage& image) {
  if (image.isNull() || image.width() < 8 || image.height() < 8) return -1;
  auto bit = [&](int block) {
    const int bx = block % 4, by = block / 4;
    const int x = image.width() * (2 * bx + 1) / 8, y = image.height() * (2 * by + 1) / 8;
    return qGray(image.pixel(x, y)) > 128;
  };
  if (!bit(0) || bit(3)) return -1;
  int index = 0, k = 0;
  for (int b = 1; b < 16; ++b) {
    if (b == 3) continue;
    if (bit(b)) index |= 1 << k;
    ++k;
  }
  return index;
}

std::vector<int64_t> ProbeFrameTimes(const QString& file) {
  // Whole time stamps and the time base, so that the microseconds are rounded once, to the
  // nearest, as the player rounds them (printed seconds are cut at six digits).
  QByteArray tbOut, out;
  RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=time_base",
                                      "-of", "csv=p=0", file},
          &tbOut);
  QByteArray tbText;  // the first line ("1/90000,"; a transport stream repeats it per program)
  for (const QByteArray& line : tbOut.split('\n'))
    if (!line.trimmed().isEmpty()) {
      tbText = line.trimmed().split(',').value(0);
      break;
    }
  const QList<QByteArray> tb = tbText.split('/');
  const int64_t num = tb.value(0).toLongLong(), den = tb.value(1).toLongLong();
  if (num <= 0 || den <= 0) return {};
  RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "frame=best_effort_timestamp", "-of", "csv=p=0", file},
          &out);
  // A frame without a time follows the previous one at the previous spacing.
  std::vector<int64_t> t;
  for (const QByteArray& line : out.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    bool ok = false;
    const int64_t v = line.trimmed().split(',').value(0).toLongLong(&ok);
    if (ok)
      t.push_back(v);
    else if (t.size() >= 2)
      t.push_back(t.back() + (t.back() - t[t.size() - 2]));
  }
  if (t.empty()) return {};
  std::vector<int64_t> us;
  for (int64_t v : t) {
    const __int128 x = __int128(v - t.front()) * num * 1000000;
    us.push_back(int64_t(x >= 0 ? (x + den / 2) / den : -((-x + den / 2) / den)));
  }
  return us;
}

bool MakeBenchVideo(const QString& file, int seconds, QString* error) {
  if (QFileInfo(file).size() > 0) return true;
  // A busy, noisy picture (so that decoding costs what real footage costs) with the index
  // pattern in the top-left corner.
  const QString graph =
      QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1,noise=alls=12:allf=t[bg];"
                     "color=c=black:s=320x240:r=30:d=%1,%2,format=yuv420p[ix];[bg][ix]overlay=0:0,format=yuv420p")
          .arg(seconds).arg(Pattern());
  const QString tmp = file + ".part.mp4";
  if (!Ffmpeg({"-f", "lavfi", "-i", graph, "-c:v", "libx264", "-preset", "veryfast", "-g", "250",
               "-keyint_min", "250", "-sc_threshold", "0", "-bf", "3", "-b:v", "8M", tmp},
              error))
    return false;
  return QFile::rename(tmp, file);
}
