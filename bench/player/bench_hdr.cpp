// Tone-mapping benchmark: HDR (PQ, HEVC 10-bit, BT.2020) to SDR BT.709 per 1080p frame, our
// conversion against ffmpeg's zscale + tonemap chain, both in CPU time (see README.md).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_common.h"
#include "ColourVideos.h"
#include "app/media_libraries.h"
#include "desktop/AVLib.h"
#include "player/FrameConvert.h"

namespace {

// CPU seconds (all its threads) an ffmpeg run takes.
double FfmpegCpu(const QStringList& args) {
  // RUSAGE_CHILDREN counts only children that have ended and been waited for. The second reading
  // must therefore follow waitForFinished, and no other child may end in between, or its time
  // would be added to this run.
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  QProcess p;
  p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin"} + args);
  p.waitForFinished(-1);
  if (p.exitCode() != 0) std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
  return CpuSeconds(RUSAGE_CHILDREN) - before;
}

// Other load on the machine tends to add time, so the smallest of three runs is the least
// disturbed one.
double BestOf3(const QStringList& args) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) best = std::min(best, FfmpegCpu(args));
  return best;
}

// Every frame of the file, decoded.
std::vector<AVFrame*> DecodeAll(const QString& file) {
  // The caller owns the frames and must free each with av_frame_free. The list is empty when the
  // file cannot be opened or has no video stream that can be decoded.
  std::vector<AVFrame*> frames;
  AVFormatContext* fmt = nullptr;
  const QByteArray path = QFile::encodeName(file);
  if (AV.avformat_open_input(&fmt, path.constData(), nullptr, nullptr) < 0) return frames;
  // A failure here gives -1, which leaves codec and ctx null, so the code skips the decoding and
  // still closes the file below.
  const int vi = AV.avformat_find_stream_info(fmt, nullptr) >= 0
                     ? AV.av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)
                     : -1;
  const AVCodec* codec = vi >= 0 ? AV.avcodec_find_decoder(fmt->streams[vi]->codecpar->codec_id) : nullptr;
  AVCodecContext* ctx = codec ? AV.avcodec_alloc_context3(codec) : nullptr;
  if (ctx && AV.avcodec_parameters_to_context(ctx, fmt->streams[vi]->codecpar) >= 0 &&
      AV.avcodec_open2(ctx, codec, nullptr) >= 0) {
    AVPacket* pkt = AV.av_packet_alloc();
    auto receive = [&] {
      // Each picture needs an AVFrame of its own, because receiving into one that is already kept
      // would release its picture.
      for (AVFrame* f = AV.av_frame_alloc(); AV.avcodec_receive_frame(ctx, f) >= 0; f = AV.av_frame_alloc())
        frames.push_back(f);
    };
    while (AV.av_read_frame(fmt, pkt) >= 0) {
      // Taking out all finished frames after each packet leaves the decoder room to accept the
      // next one.
      if (pkt->stream_index == vi && AV.avcodec_send_packet(ctx, pkt) >= 0) receive();
      AV.av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended. It then hands out the frames it
    // still holds back for reordering; without this the last ones would be lost.
    AV.avcodec_send_packet(ctx, nullptr);
    receive();
    AV.av_packet_free(&pkt);
  }
  // The kept frames hold their own references to their buffers, so they outlive the decoder and
  // the file.
  if (ctx) AV.avcodec_free_context(&ctx);
  AV.avformat_close_input(&fmt);
  return frames;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(2, atoi(argv[1])) : 50;
  const QString folder = QStringLiteral(KC_BINARY_DIR "/benchvideos/");
  QDir().mkpath(folder);
  // The frame count is part of the name, so a run with another count does not reuse a file of the
  // wrong length.
  const QString file = folder + QStringLiteral("hdr_pq_1080p_%1.mp4").arg(frames);
  QString error;
  std::printf("Making %s if needed...\n", qPrintable(file));
  std::fflush(stdout);
  if (!MakeHdrBenchVideo(file, frames, &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  if (!LoadBenchMediaLibraries(QStringLiteral("kc_bench_hdr_libs"), &error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
  }
  // Must follow the loading, which fills in the functions of AV.
  AV.av_log_set_level(AV_LOG_QUIET);
  std::printf("File: 1920x1080 HEVC 10-bit, BT.2020, PQ, %d frames; load average %.1f\n", frames, LoadAverage());

  // Decoding everything beforehand keeps it out of our timing, at the price of memory that grows
  // with the frame count.
  std::vector<AVFrame*> decoded = DecodeAll(file);
  if (decoded.empty()) {
    std::fprintf(stderr, "cannot decode the file\n");
    return 1;
  }
  // Ours: each decoded frame to a 24-bit picture, tone-mapped; the best of three passes.
  double ours = 1e9, oursWall = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    // Each pass starts with a new scaler, so its setup is part of every measurement.
    TScaler sc;
    QElapsedTimer t;
    t.start();
    // RUSAGE_SELF adds up all threads of this process, so work spread over several cores counts in
    // full; the wall time beside it shows what is gained by that.
    const double cpu = CpuSeconds(RUSAGE_SELF);
    for (AVFrame* f : decoded) {
      QImage img;
      QSize display;
      if (!ConvertVideoFrame(f, 0, img, display, sc)) {
        std::fprintf(stderr, "conversion failed\n");
        return 1;
      }
    }
    ours = std::min(ours, (CpuSeconds(RUSAGE_SELF) - cpu) / double(decoded.size()));
    oursWall = std::min(oursWall, t.nsecsElapsed() / 1e9 / double(decoded.size()));
    sc.Free();
  }
  // ffmpeg: the chain's CPU time minus the pure decode's, per frame.
  const QString chain = QStringLiteral(
      "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
      "zscale=t=bt709:m=bt709:r=tv,format=rgb24");
  // Both runs decode the same file and discard the output, so their difference is the cost of the
  // filters. With 50 frames, 12 s with the chain and 2 s without give 0.2 s, or 200 ms, per frame.
  const double decode = BestOf3({"-i", file, "-f", "null", "-"});
  const double mapped = BestOf3({"-i", file, "-vf", chain, "-f", "null", "-"});
  const double theirs = (mapped - decode) / double(decoded.size());
  // A ratio below 1 means ours used less CPU. It prints 0.00 when noise leaves the difference at
  // zero or less, which avoids a meaningless division.
  std::printf("tone mapping per frame, CPU time: ours %.1f ms (%.1f ms wall), ffmpeg zscale+tonemap %.1f ms, "
              "ratio %.2f\n",
              ours * 1e3, oursWall * 1e3, theirs * 1e3, theirs > 0 ? ours / theirs : 0.0);
  std::printf("(ffmpeg: %.2f s CPU with the chain, %.2f s decoding alone; load average now %.1f)\n", mapped, decode,
              LoadAverage());
  // By reference, because av_frame_free also sets the pointer it is given to null.
  for (AVFrame*& f : decoded) AV.av_frame_free(&f);
  return 0;
}
