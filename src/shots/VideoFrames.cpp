/*
 * Reads the video stream of one file frame by frame. Open picks the stream, sets up the decoder
 * and decodes one frame ahead to learn the picture size; Next hands that frame out first and then
 * lets Decode produce the others. One packet and one frame object are reused throughout, so each
 * Decode overwrites the frame given out before it. The first frame decoded after Open sets
 * FDec.OriginTs, the zero point SeekTo counts from.
 */
#include "shots/VideoFrames.h"

#include <QCoreApplication>
#include <QFile>

#include "player/PlayerTypes.h"

using namespace ffplayer;

bool TVideoFrames::Open(const QString& file, QString* why, bool fast) {
  // Makes the object reusable. The failure returns below leave what they had allocated to the next
  // Close, at the latest the destructor's.
  Close();
  const QByteArray path = QFile::encodeName(file);
  if (AV.avformat_open_input(&FFmt, path.constData(), nullptr, nullptr) < 0) {
    *why = QFile::exists(file) ? QCoreApplication::translate("TShots", "the file is not a video Kinoclip can read")
                               : QCoreApplication::translate("TShots", "the file does not exist");
    FFmt = nullptr;
    return false;
  }
  if (AV.avformat_find_stream_info(FFmt, nullptr) < 0) {
    *why = QCoreApplication::translate("TShots", "the file is not a video Kinoclip can read");
    return false;
  }
  FIndex = AV.av_find_best_stream(FFmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (FIndex < 0) {
    *why = QCoreApplication::translate("TShots", "the file has no video");
    return false;
  }
  for (unsigned i = 0; i < FFmt->nb_streams; ++i)
    if (int(i) != FIndex) FFmt->streams[i]->discard = AVDISCARD_ALL;
  AVStream* vs = FFmt->streams[FIndex];
  if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0) {
    *why = QCoreApplication::translate("TShots", "the video has no picture size");
    return false;
  }
  if (!FDec.Open(vs, why)) {
    if (why->isEmpty()) *why = QCoreApplication::translate("TShots", "the decoder refused the stream");
    return false;
  }
  if (fast) FDec.Ctx->skip_loop_filter = AVDISCARD_ALL;
  FPkt = AV.av_packet_alloc();
  FFrame = AV.av_frame_alloc();
  // Packed B-frames: their placeholders have no time (as the player decides it).
  if (vs->codecpar->codec_id == AV_CODEC_ID_MPEG4 && qstrcmp(FFmt->iformat->name, "avi") == 0) {
    bool packed = false;
    // Looks at up to 64 packets of the video, counting only that stream's, and stops at the first
    // tiny one without a time.
    for (int n = 0; n < 64 && !packed && AV.av_read_frame(FFmt, FPkt) >= 0;) {
      if (FPkt->stream_index == FIndex) {
        ++n;
        packed = FPkt->size > 0 && FPkt->size <= kPlaceholderBytes && FPkt->pts == AV_NOPTS_VALUE;
      }
      AV.av_packet_unref(FPkt);
    }
    // The probe used up packets that the decoder has not seen, so reading must go back to the
    // start before Decode.
    AV.av_seek_frame(FFmt, FIndex, 0, AVSEEK_FLAG_BACKWARD);
    FDec.PackedBFrames = packed;
  }
  // An unset origin tells Decode that the next frame is the first one.
  FDec.OriginTs = AV_NOPTS_VALUE;
  AVFrame* first = Decode();
  if (!first) {
    *why = QCoreApplication::translate("TShots", "no frame of the video can be decoded");
    return false;
  }
  FPending = true;
  // A quarter turn swaps the sides: 1920 x 1080 turned by 90 degrees is reported as 1080 x 1920.
  const bool turned = FDec.Rotation == 90 || FDec.Rotation == 270;
  FWidth = turned ? first->height : first->width;
  FHeight = turned ? first->width : first->height;
  if (FFmt->duration > 0)
    FDurationUs = FFmt->duration;
  else if (vs->duration > 0)
    FDurationUs = Rescale(vs->duration, vs->time_base, AVRational{1, int(kUs)});
  return true;
}

void TVideoFrames::Close() {
  // The destructor also comes here, so an object never opened must get through without the
  // libraries.
  if (!AVLibLoaded()) return;
  FDec.Close();
  FScaler.Free();
  if (FPkt) AV.av_packet_free(&FPkt);
  if (FFrame) AV.av_frame_free(&FFrame);
  if (FFmt) AV.avformat_close_input(&FFmt);
  FIndex = -1;
  FPending = FEof = false;
  FAllPtsAreDts = true;
  FDurationUs = -1;
  FWidth = FHeight = 0;
}

AVFrame* TVideoFrames::Decode() {
  AV.av_frame_unref(FFrame);
  for (;;) {
    const int r = AV.avcodec_receive_frame(FDec.Ctx, FFrame);
    if (r >= 0) {
      // The time rule is chosen only now, when the packets needed for the first frame have been
      // seen. If the stream reorders frames yet no packet had a pts different from its dts, those
      // values cannot be display times and times are derived instead.
      if (FDec.OriginTs == AV_NOPTS_VALUE) {
        const int reorder = std::max(FDec.Ctx->has_b_frames, FFmt->streams[FIndex]->codecpar->video_delay);
        FDec.DerivedTimes = FDec.PackedBFrames || (FAllPtsAreDts && reorder > 0);
        if (!FDec.DerivedTimes) FDec.ResetFrameTimes();
        FDec.FixFrameTime(FFrame);
        FDec.OriginTs = FFrame->pts;
      } else {
        FDec.FixFrameTime(FFrame);
      }
      return FFrame;
    }
    if (r != AVERROR(EAGAIN) || FEof) return nullptr;
    // More packets: read until one of the video goes to the decoder.
    for (;;) {
      const int rr = AV.av_read_frame(FFmt, FPkt);
      if (rr < 0) {
        FEof = true;
        // The null packet makes the decoder give out the frames it still holds; the outer loop
        // collects them until it reports the end.
        AV.avcodec_send_packet(FDec.Ctx, nullptr);  // drain
        break;
      }
      if (FPkt->stream_index != FIndex) {
        AV.av_packet_unref(FPkt);
        continue;
      }
      if (FPkt->pts != AV_NOPTS_VALUE && FPkt->pts != FPkt->dts) FAllPtsAreDts = false;
      FDec.NotePacketTime(FPkt);
      const int sr = AV.avcodec_send_packet(FDec.Ctx, FPkt);
      AV.av_packet_unref(FPkt);
      if (sr < 0 && sr != AVERROR(EAGAIN) && sr != AVERROR_INVALIDDATA) {
        // A packet the decoder refuses outright: what came before still counts.
        continue;
      }
      break;
    }
  }
}

AVFrame* TVideoFrames::Next() {
  if (!FFmt) return nullptr;
  if (FPending) {
    FPending = false;
    return FFrame;
  }
  return Decode();
}

bool TVideoFrames::SeekTo(int64_t us) {
  if (!FFmt) return false;
  const int64_t origin = FDec.OriginTs == AV_NOPTS_VALUE ? 0 : FDec.OriginTs;
  // The target is counted in stream ticks from the first frame: with a time base of 1/1000 and an
  // origin of 500, 2 seconds become 2500.
  const int64_t ts = origin + Rescale(std::max<int64_t>(us, 0), AVRational{1, int(kUs)}, FDec.TimeBase);
  if (AV.av_seek_frame(FFmt, FIndex, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      AV.av_seek_frame(FFmt, FIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
    return false;
  // Drops frames buffered from the old position and ends draining, so decoding also works again
  // after the end was reached.
  AV.avcodec_flush_buffers(FDec.Ctx);
  FDec.ResetFrameTimes();
  FPending = FEof = false;
  return true;
}

QImage TVideoFrames::Picture(const AVFrame* f) {
  QImage out;
  QSize display;
  if (!f || !ConvertVideoFrame(f, FDec.Rotation, out, display, FScaler)) return QImage();
  return out;  // no pool: the picture's memory is its own
}
