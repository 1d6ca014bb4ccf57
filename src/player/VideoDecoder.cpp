#include "player/VideoDecoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace ffplayer;

bool TVideoDecoder::Open(const AVStream* vs, QString* why) {
  const AVCodec* vc = AV.avcodec_find_decoder(vs->codecpar->codec_id);
  if (!vc) {
    *why = QCoreApplication::translate("TFFPlayer", "no decoder");
    return false;
  }
  Ctx = AV.avcodec_alloc_context3(vc);
  if (!Ctx || AV.avcodec_parameters_to_context(Ctx, vs->codecpar) < 0) return false;
  Ctx->thread_count = 0;  // as many as the machine has
  Ctx->pkt_timebase = vs->time_base;
  // After a seek to an open-GOP key frame the H.264 decoder would hold back frames it has
  // decoded perfectly well; frames before the key frame are dropped by the seek itself.
  Ctx->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;
  if (AV.avcodec_open2(Ctx, vc, nullptr) < 0) {
    *why = QCoreApplication::translate("TFFPlayer", "the decoder refused the stream");
    return false;
  }
  TimeBase = vs->time_base;
  const AVCodecID id = vs->codecpar->codec_id;
  CanSkipNonRef = id == AV_CODEC_ID_H264 || id == AV_CODEC_ID_HEVC || id == AV_CODEC_ID_MPEG2VIDEO ||
                  id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG4;
  // Interlaced video may carry a picture's two fields in packets of their own, whose
  // second field the decoder would not skip: its packets all go to the decoder.
  const AVFieldOrder fields = vs->codecpar->field_order;
  H264LengthSize = -1;
  if (id == AV_CODEC_ID_H264 && (fields == AV_FIELD_PROGRESSIVE || fields == AV_FIELD_UNKNOWN)) {
    const AVCodecParameters* par = vs->codecpar;
    // An avcC record (version 1) gives the length's size; otherwise start codes.
    H264LengthSize = par->extradata_size >= 7 && par->extradata[0] == 1 ? (par->extradata[4] & 3) + 1 : 0;
  }
  const AVRational fr = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
  FrameRate = fr.num > 0 && fr.den > 0 ? double(fr.num) / fr.den : 0;
  Rotation = StreamRotation(vs);
  // Buffers of pictures no longer shown, kept or captured are used again for the next ones.
  FPool = TPicturePool::Create(kPoolPictures);
  return true;
}

bool H264PictureIsDisposable(const uint8_t* data, int size, int lengthSize) {
  if (!data || size <= 0 || lengthSize < 0 || lengthSize > 4) return false;
  bool slice = false;
  // False for a unit that must be decoded.
  auto unit = [&slice](uint8_t header) {
    if (header & 0x80) return false;  // damaged
    const int type = header & 0x1f, refIdc = (header >> 5) & 3;
    if (type == 1) {
      slice = true;
      return refIdc == 0;
    }
    return type == 6 || type == 9 || type == 12;
  };
  if (lengthSize > 0) {
    for (int i = 0; i < size;) {
      if (size - i <= lengthSize) return false;
      uint32_t length = 0;
      for (int k = 0; k < lengthSize; ++k) length = (length << 8) | data[i + k];
      i += lengthSize;
      if (length == 0 || length > uint32_t(size - i) || !unit(data[i])) return false;
      i += int(length);
    }
  } else {
    // A start code (00 00 01) never occurs inside a unit.
    for (int i = 0; i + 3 < size; ++i)
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
        if (!unit(data[i + 3])) return false;
        i += 3;
      }
  }
  return slice;
}

QImage TVideoDecoder::CopyPicture(const QImage& picture) const {
  if (picture.isNull()) return QImage();
  QImage copy = FPool ? FPool->NewImage(picture.width(), picture.height(), picture.format()) : QImage();
  if (copy.isNull() || copy.bytesPerLine() != picture.bytesPerLine()) return picture.copy();
  std::memcpy(copy.bits(), picture.constBits(), size_t(picture.sizeInBytes()));
  return copy;
}

void TVideoDecoder::Close() {
  if (!AVLibLoaded()) return;
  ResetGraph();
  FScaler.Free();
  if (Ctx) AV.avcodec_free_context(&Ctx);
  FPool.reset();
  ResetFrameTimes();
  DerivedTimes = PackedBFrames = false;
  FrameHadTime = true;
}

bool TVideoDecoder::EnsureGraph(const AVFrame* f) {
  if (!HasFilters()) return true;
  if (FGraph && FGraphW == f->width && FGraphH == f->height && FGraphFmt == f->format) return true;
  if (FGraph) AV.avfilter_graph_free(&FGraph);
  FSrc = FSink = nullptr;
  FGraph = AV.avfilter_graph_alloc();
  if (!FGraph) return false;
  const AVRational sar = f->sample_aspect_ratio.num ? f->sample_aspect_ratio : AVRational{1, 1};
  const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                              .arg(f->width).arg(f->height).arg(f->format)
                              .arg(TimeBase.num).arg(TimeBase.den).arg(sar.num).arg(sar.den)
                              .toLatin1();
  AVFilterInOut* outputs = nullptr;
  AVFilterInOut* inputs = nullptr;
  bool ok = AV.avfilter_graph_create_filter(&FSrc, AV.avfilter_get_by_name("buffer"), "in", args.constData(),
                                            nullptr, FGraph) >= 0 &&
            AV.avfilter_graph_create_filter(&FSink, AV.avfilter_get_by_name("buffersink"), "out", nullptr,
                                            nullptr, FGraph) >= 0;
  if (ok) {
    outputs = AV.avfilter_inout_alloc();
    inputs = AV.avfilter_inout_alloc();
    ok = outputs && inputs;
  }
  if (ok) {
    outputs->name = AV.av_strdup("in");
    outputs->filter_ctx = FSrc;
    inputs->name = AV.av_strdup("out");
    inputs->filter_ctx = FSink;
    const QByteArray desc = Filters.toUtf8();
    ok = AV.avfilter_graph_parse_ptr(FGraph, desc.constData(), &inputs, &outputs, nullptr) >= 0 &&
         AV.avfilter_graph_config(FGraph, nullptr) >= 0;
  }
  AV.avfilter_inout_free(&inputs);
  AV.avfilter_inout_free(&outputs);
  if (!ok) {
    AV.avfilter_graph_free(&FGraph);
    FSrc = FSink = nullptr;
    return false;
  }
  FGraphW = f->width;
  FGraphH = f->height;
  FGraphFmt = f->format;
  return true;
}

void TVideoDecoder::ResetGraph() {
  if (FGraph) AV.avfilter_graph_free(&FGraph);
  FSrc = FSink = nullptr;
  FGraphFmt = -1;
}

void TVideoDecoder::NotePacketTime(const AVPacket* p) {
  const int64_t ts = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
  if (ts == AV_NOPTS_VALUE) return;
  FPendingTimes.push_back(ts);
  std::push_heap(FPendingTimes.begin(), FPendingTimes.end(), std::greater<int64_t>());
}

void TVideoDecoder::ResetFrameTimes() {
  FPendingTimes.clear();
  FLastFrameTs = AV_NOPTS_VALUE;
}

// The frame's own presentation time, or with derived times the smallest packet time
// waiting. A frame without any time follows the previous one by its duration.
void TVideoDecoder::FixFrameTime(AVFrame* f) {
  int64_t ts = AV_NOPTS_VALUE;
  if (DerivedTimes) {
    if (!FPendingTimes.empty()) {
      std::pop_heap(FPendingTimes.begin(), FPendingTimes.end(), std::greater<int64_t>());
      ts = FPendingTimes.back();
      FPendingTimes.pop_back();
    }
  } else {
    ts = f->pts != AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp;
  }
  FrameHadTime = ts != AV_NOPTS_VALUE;
  if (ts == AV_NOPTS_VALUE) {
    if (FLastFrameTs == AV_NOPTS_VALUE) {
      ts = OriginTs == AV_NOPTS_VALUE ? 0 : OriginTs;
    } else {
      int64_t step = f->pkt_duration;
      if (step <= 0)
        step = std::max<int64_t>(1, Rescale(FrameRate > 0 ? int64_t(kUs / FrameRate) : 40000,
                                            AVRational{1, int(kUs)}, TimeBase));
      ts = FLastFrameTs + step;
    }
  }
  // Two pictures never share a time (a muxer may round two onto one): the later one
  // starts a tick after the earlier.
  if (FLastFrameTs != AV_NOPTS_VALUE && ts <= FLastFrameTs) ts = FLastFrameTs + 1;
  FLastFrameTs = ts;
  f->pts = f->best_effort_timestamp = ts;
}

bool TVideoDecoder::MakePictures(AVFrame* f, std::vector<TPicture>& out) {
  if (!HasFilters()) {
    TPicture p;
    p.Pts = TimeUs(f);
    if (!Convert(f, p.Image, p.Display, FScaler)) return false;
    out.push_back(std::move(p));
    return true;
  }
  if (!EnsureGraph(f)) return false;
  if (AV.av_buffersrc_add_frame_flags(FSrc, f, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) return false;
  AVFrame* g = AV.av_frame_alloc();
  const AVRational tb = AV.av_buffersink_get_time_base(FSink);
  while (AV.av_buffersink_get_frame(FSink, g) >= 0) {
    TPicture p;
    p.Pts = Rescale(g->pts, tb, AVRational{1, int(kUs)}) - Rescale(OriginTs, TimeBase, AVRational{1, int(kUs)});
    if (Convert(g, p.Image, p.Display, FScaler)) out.push_back(std::move(p));
    AV.av_frame_unref(g);
  }
  AV.av_frame_free(&g);
  return true;
}
