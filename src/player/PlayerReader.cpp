// Opening a file and the reader thread: the container, the first picture, and the
// demultiplexing into the packet queues, with the seeks that restart it (see
// FFPlayerPrivate.h for who owns what).
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "player/FFPlayerPrivate.h"

using namespace ffplayer;

namespace {
int Interrupt(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }
}  // namespace

// ---- Opening (UI thread, before the threads start) -------------------------------------------

bool TFFPlayerPrivate::OpenFile(const QString& fileName, QString* why) {
  const QFileInfo fi(fileName);
  if (!fi.isFile() || fi.size() == 0) {
    *why = QCoreApplication::translate("TFFPlayer", "no such file or an empty file");
    return false;
  }
  FFmt = AV.avformat_alloc_context();
  if (!FFmt) return false;
  FFmt->interrupt_callback.callback = &Interrupt;
  FFmt->interrupt_callback.opaque = &FAbort;
  const QByteArray path = QFile::encodeName(fileName);
  if (AV.avformat_open_input(&FFmt, path.constData(), nullptr, nullptr) < 0) {
    FFmt = nullptr;  // freed by avformat_open_input on failure
    *why = QCoreApplication::translate("TFFPlayer", "not a media file");
    return false;
  }
  if (AV.avformat_find_stream_info(FFmt, nullptr) < 0) {
    *why = QCoreApplication::translate("TFFPlayer", "no stream information");
    return false;
  }
  FVideoIndex = AV.av_find_best_stream(FFmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (FVideoIndex < 0) {
    *why = QCoreApplication::translate("TFFPlayer", "no video stream");
    return false;
  }
  AVStream* vs = FFmt->streams[FVideoIndex];
  if (vs->codecpar->width <= 0 || vs->codecpar->height <= 0) {
    *why = QCoreApplication::translate("TFFPlayer", "the video has no picture size");
    return false;
  }
  FDec.Filters = FVideoFilters;
  if (!FDec.Open(vs, why)) return false;
  FAudioIndex = AV.av_find_best_stream(FFmt, AVMEDIA_TYPE_AUDIO, -1, FVideoIndex, nullptr, 0);
  FDec.PackedBFrames = vs->codecpar->codec_id == AV_CODEC_ID_MPEG4 && HasPackedBFrames();
  return true;
}

// MPEG-4 Part 2 in AVI with "packed" B-frames (Xvid, DivX): a B-frame travels inside the
// packet of the frame after it and a placeholder packet of a few bytes takes its place.
// Such a stream has times for hardly any picture; they are derived (DerivedTimes).
// Looks at the first packets, then goes back to the start.
bool TFFPlayerPrivate::HasPackedBFrames() {
  if (qstrcmp(FFmt->iformat->name, "avi") != 0) return false;
  AVPacket* pkt = AV.av_packet_alloc();
  bool packed = false;
  for (int n = 0; n < 64 && !packed && AV.av_read_frame(FFmt, pkt) >= 0;) {
    if (pkt->stream_index == FVideoIndex) {
      ++n;
      packed = pkt->size > 0 && pkt->size <= kPlaceholderBytes && pkt->pts == AV_NOPTS_VALUE;
    }
    AV.av_packet_unref(pkt);
  }
  AV.av_packet_free(&pkt);
  AV.av_seek_frame(FFmt, FVideoIndex, 0, AVSEEK_FLAG_BACKWARD);
  return packed;
}

void TFFPlayerPrivate::OpenAudio() {
  if (FAudioIndex < 0) return;
  std::unique_ptr<TAudioDevice> dev = NewSdlAudioDevice();
  if (dev) FAudio.Open(FFmt->streams[FAudioIndex], std::move(dev));
}

// The first video packets (up to kFirstLookAhead), read before any is decoded; the sound
// met on the way is queued.
void TFFPlayerPrivate::ReadFirstPackets(std::deque<AVPacket*>& ahead, bool* eof) {
  AVPacket* pkt = AV.av_packet_alloc();
  int64_t bytes = 0;
  while (pkt && int(ahead.size()) < kFirstLookAhead && bytes < (64 << 20)) {
    if (AV.av_read_frame(FFmt, pkt) < 0) {
      *eof = true;
      break;
    }
    bytes += pkt->size;
    if (pkt->stream_index == FVideoIndex)
      ahead.push_back(AV.av_packet_clone(pkt));
    else if (pkt->stream_index == FAudioIndex && FAudio.IsOpen())
      FAudio.Push(AV.av_packet_clone(pkt), 0);
    AV.av_packet_unref(pkt);
  }
  AV.av_packet_free(&pkt);
}

// The first packet is a key frame that is shown before every packet read after it, with
// times of its own (a presentation time unlike its decode time): its picture is the first
// one, and decoding it alone gives it at once, where a decoder that reorders or decodes on
// several threads would first take in several more packets (a 1080p picture each).
bool TFFPlayerPrivate::FirstPacketAlone(const std::deque<AVPacket*>& ahead) const {
  if (ahead.empty() || FDec.HasFilters() || FDec.PackedBFrames) return false;
  // Interlaced video may carry a picture's two fields in packets of their own.
  const AVFieldOrder fields = FFmt->streams[FVideoIndex]->codecpar->field_order;
  if (fields != AV_FIELD_PROGRESSIVE && fields != AV_FIELD_UNKNOWN) return false;
  const AVPacket* p0 = ahead.front();
  if (!(p0->flags & AV_PKT_FLAG_KEY) || (p0->flags & AV_PKT_FLAG_DISCARD) || p0->pts == AV_NOPTS_VALUE ||
      p0->pts == p0->dts)
    return false;
  for (size_t i = 1; i < ahead.size(); ++i)
    if (ahead[i]->pts == AV_NOPTS_VALUE || ahead[i]->pts <= p0->pts) return false;
  return true;
}

bool TFFPlayerPrivate::DecodeFirst(TPicture& first) {
  std::deque<AVPacket*> ahead;  // video packets read, not yet given to the decoder
  bool eof = false;
  FFirstShownUs = INT64_MIN;
  ReadFirstPackets(ahead, &eof);
  bool got = false;
  if (FirstPacketAlone(ahead)) {
    got = DecodeFirstFrom(ahead, true, eof, first);
    // The decoder starts again from the first packet, for the pictures after this one.
    AV.avcodec_flush_buffers(FDec.Ctx);
    FDec.ResetFrameTimes();
    if (got) {
      FFirstShownUs = first.Pts;
    } else {
      FDec.OriginTs = AV_NOPTS_VALUE;
      FDec.DerivedTimes = false;
    }
  }
  if (!got) got = DecodeFirstFrom(ahead, false, eof, first);
  // The packets not decoded yet go to the video thread, which goes on from them.
  for (AVPacket* p : ahead) {
    if (got)
      FVideoQ.push_back({p, 0});
    else
      AV.av_packet_free(&p);
  }
  return got;
}

// Decodes until the first picture: alone, the first packet of ahead by itself (it stays in
// ahead); else the packets of ahead, then those read on.
bool TFFPlayerPrivate::DecodeFirstFrom(std::deque<AVPacket*>& ahead, bool alone, bool eof, TPicture& first) {
  AVPacket* pkt = AV.av_packet_alloc();
  AVFrame* f = AV.av_frame_alloc();
  bool got = false, ended = false;
  int64_t bytes = 0;
  bool allPtsAreDts = true;
  FDec.ResetFrameTimes();
  std::vector<TPicture> pics;
  auto sendVideo = [&](const AVPacket* p) {
    bytes += p->size;
    allPtsAreDts = allPtsAreDts && p->pts == p->dts;
    if (AV.avcodec_send_packet(FDec.Ctx, p) >= 0) FDec.NotePacketTime(p);  // a damaged packet is skipped
  };
  if (alone && !ahead.empty()) {
    sendVideo(ahead.front());
    eof = true;
  }
  while (pkt && f && !got && bytes < (256 << 20)) {
    if (!alone && !ahead.empty()) {
      AVPacket* p = ahead.front();
      ahead.pop_front();
      sendVideo(p);
      AV.av_packet_free(&p);
    } else if (!eof) {
      const int r = AV.av_read_frame(FFmt, pkt);
      if (r < 0) {
        eof = true;
      } else {
        if (pkt->stream_index == FVideoIndex)
          sendVideo(pkt);
        else if (pkt->stream_index == FAudioIndex && FAudio.IsOpen())
          FAudio.Push(AV.av_packet_clone(pkt), 0);
        AV.av_packet_unref(pkt);
      }
    }
    if (eof && (alone || ahead.empty()) && !ended) {
      AV.avcodec_send_packet(FDec.Ctx, nullptr);
      ended = true;
    }
    for (;;) {
      const int r = AV.avcodec_receive_frame(FDec.Ctx, f);
      if (r < 0) {
        if (ended) goto done;  // nothing more comes
        break;
      }
      if (FDec.OriginTs == AV_NOPTS_VALUE) {
        // Packets without presentation times, or presentation times equal to the decode
        // times of a stream that reorders its pictures: the times are derived.
        const int reorder = std::max(FDec.Ctx->has_b_frames, FFmt->streams[FVideoIndex]->codecpar->video_delay);
        FDec.DerivedTimes = FDec.PackedBFrames || (allPtsAreDts && reorder > 0);
        if (!FDec.DerivedTimes) FDec.ResetFrameTimes();
        FDec.FixFrameTime(f);
        FDec.OriginTs = f->pts;
      } else {
        FDec.FixFrameTime(f);
      }
      pics.clear();
      if (FDec.MakePictures(f, pics) && !pics.empty()) {
        first = std::move(pics.front());
        got = true;
        // Frames a filter produced from this one beyond the first are shown next.
        for (size_t i = 1; i < pics.size(); ++i) FPictures.push_back(std::move(pics[i]));
      }
      AV.av_frame_unref(f);
      if (got) break;
    }
  }
done:
  AV.av_frame_free(&f);
  AV.av_packet_free(&pkt);
  return got;
}

// ---- Reader thread -------------------------------------------------------------------------

void TFFPlayerPrivate::ReaderLoop() {
  AVPacket* pkt = AV.av_packet_alloc();
  int serial = 0;
  bool eofSent = false;
  while (!FAbort) {
    {
      std::unique_lock<std::mutex> lk(M);
      if (FSeekPending && !FSeekBusy) {
        FCurSeek = FSeekReq;
        if (FCurSeek.Started == 0) FCurSeek.Started = NowUs();
        FSeekPending = false;
        FSeekBusy = true;
        serial = ++FSerial;
        FreePacketQueue(FVideoQ);
        FAudio.ClearQueue();
        FPictures.clear();
        FReaderEof = false;
        FEnded = false;
        lk.unlock();
        DoSeek(FCurSeek);
        lk.lock();
        FVideoQ.push_back({nullptr, serial, true, false});
        if (FAudio.IsOpen()) FAudio.PushFlush(serial);
        eofSent = false;
        CvVideo.notify_all();
        CvPresenter.notify_all();
        continue;
      }
      const bool full = FVideoQ.size() >= kMaxVideoPackets;
      if (full || eofSent) {
        CvReader.wait_for(lk, std::chrono::milliseconds(50));
        continue;
      }
    }
    const int r = AV.av_read_frame(FFmt, pkt);
    if (r < 0) {
      if (r == AVERROR(EAGAIN)) continue;
      std::lock_guard<std::mutex> lk(M);
      if (serial == FSerial) {
        FVideoQ.push_back({nullptr, serial, false, true});
        FReaderEof = true;
        eofSent = true;
        CvVideo.notify_all();
      }
      continue;
    }
    std::lock_guard<std::mutex> lk(M);
    if (serial != FSerial) {
      AV.av_packet_unref(pkt);
      continue;
    }
    if (pkt->stream_index == FVideoIndex) {
      FVideoQ.push_back({AV.av_packet_clone(pkt), serial});
      CvVideo.notify_all();
    } else if (pkt->stream_index == FAudioIndex && FAudio.IsOpen()) {
      FAudio.Push(AV.av_packet_clone(pkt), serial);
    }
    AV.av_packet_unref(pkt);
  }
  AV.av_packet_free(&pkt);
}

void TFFPlayerPrivate::DoSeek(const TSeekRequest& s) {
  const int64_t posUs = s.Target - s.Backoff;
  int64_t ts = FDec.OriginTs + Rescale(std::max<int64_t>(posUs, 0), AVRational{1, int(kUs)}, FDec.TimeBase);
  // The last frame before a key frame's own time lies before that key frame.
  if ((s.Flags & sfBackward) && s.Backoff == 0 && ts > FDec.OriginTs) --ts;
  if (posUs <= 0) {
    // From the very start: by position where the format allows it (a search by time
    // in a transport stream may land a little after the first key frame).
    const QByteArray fmt = FFmt->iformat->name;
    if ((fmt == "mpegts" || fmt == "mpeg") && FFmt->pb && AV.av_seek_frame(FFmt, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
      return;
    if (AV.av_seek_frame(FFmt, FVideoIndex, FDec.OriginTs, AVSEEK_FLAG_BACKWARD) < 0)
      AV.avformat_seek_file(FFmt, -1, INT64_MIN, FFmt->start_time == AV_NOPTS_VALUE ? 0 : FFmt->start_time,
                            INT64_MAX, 0);
    return;
  }
  if (AV.av_seek_frame(FFmt, FVideoIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
    AV.av_seek_frame(FFmt, FVideoIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
}
