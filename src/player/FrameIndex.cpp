/*
 * Gathers the packet times of one video stream into a sorted list and answers lookups in it by
 * binary search. Build reads the file without decoding and hands the packets to SetPackets, which
 * fills gaps, sorts and separates equal times; the lookups rely on that order. TFrameIndexer runs
 * Build on its own thread, and one atomic flag stops both the read loop and a blocked read.
 */
#include "player/FrameIndex.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>

#include "desktop/AVLib.h"

namespace {
// FFmpeg polls this during blocking input, and a non-zero result makes it give up with an error.
// The pointer is null when Build got no flag.
int Interrupt(void* opaque) {
  const auto* cancel = static_cast<const std::atomic<bool>*>(opaque);
  return cancel && cancel->load() ? 1 : 0;
}
}  // namespace

// With Times {0, 40, 80}, ts 50 finds 80 at position 2 and gives 1.
int64_t TFrameIndex::NumberAt(int64_t ts) const {
  const auto it = std::upper_bound(Times.begin(), Times.end(), ts);
  return int64_t(it - Times.begin()) - 1;
}

int64_t TFrameIndex::NumberOf(int64_t ts) const {
  const auto it = std::lower_bound(Times.begin(), Times.end(), ts);
  return it != Times.end() && *it == ts ? int64_t(it - Times.begin()) : -1;
}

void TFrameIndex::SetPackets(const std::vector<TPacketInfo>& packets) {
  Times.clear();
  Times.reserve(packets.size());
  int64_t prev = AV_NOPTS_VALUE, prevDuration = 0;
  for (const TPacketInfo& p : packets) {
    int64_t t = p.Pts != AV_NOPTS_VALUE ? p.Pts : p.Dts;
    // After a packet at 100 lasting 40, an untimed one gets 140, or 101 if that duration was 0.
    // Discarded packets move prev too, so their time still counts.
    if (t == AV_NOPTS_VALUE) t = prev == AV_NOPTS_VALUE ? 0 : prev + std::max<int64_t>(prevDuration, 1);
    prev = t;
    prevDuration = p.Duration;
    if (!p.Discard) Times.push_back(t);
  }
  // Equal times stay in decode order (they are equal, so any stable order is that order).
  std::stable_sort(Times.begin(), Times.end());
  // Compares with the already corrected neighbour, so a push carries on: {10, 10, 10, 11} becomes
  // {10, 11, 12, 13}.
  for (size_t i = 1; i < Times.size(); ++i)
    if (Times[i] <= Times[i - 1]) Times[i] = Times[i - 1] + 1;
}

bool TFrameIndex::Build(const QString& file, int streamIndex, const std::atomic<bool>* cancel, QString* why) {
  auto fail = [&](const char* text) {
    if (why) *why = QString::fromLatin1(text);
    return false;
  };
  Times.clear();
  if (!AVLibLoaded()) return fail("the media libraries are not loaded");
  AVFormatContext* fmt = AV.avformat_alloc_context();
  if (!fmt) return fail("out of memory");
  fmt->interrupt_callback.callback = &Interrupt;
  fmt->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(cancel);
  const QByteArray path = QFile::encodeName(file);
  if (AV.avformat_open_input(&fmt, path.constData(), nullptr, nullptr) < 0)
    return fail(cancel && *cancel ? "cancelled" : "not a media file");  // fmt freed on failure
  // The stream numbers are the container's own, the same in every opening of the file; a
  // transport stream may announce a stream only once its packets come.
  if (streamIndex < 0 || (streamIndex < int(fmt->nb_streams) &&
                          fmt->streams[streamIndex]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO)) {
    AV.avformat_close_input(&fmt);
    return fail("no such video stream");
  }
  // The demultiplexer skips the other streams' data where it can.
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (int(i) != streamIndex) fmt->streams[i]->discard = AVDISCARD_ALL;

  std::vector<TPacketInfo> packets;
  AVPacket* pkt = AV.av_packet_alloc();
  bool cancelled = false;
  while (pkt) {
    if (cancel && *cancel) {
      cancelled = true;
      break;
    }
    const int r = AV.av_read_frame(fmt, pkt);
    if (r == AVERROR(EAGAIN)) continue;
    if (r < 0) {
      // An interrupted read also returns an error; the flag tells it from the end of the file.
      cancelled = cancel && *cancel;
      break;  // the end, or a damaged tail: the index ends where reading ends
    }
    if (pkt->stream_index == streamIndex)
      packets.push_back({pkt->pts, pkt->dts, pkt->duration, (pkt->flags & AV_PKT_FLAG_DISCARD) != 0});
    AV.av_packet_unref(pkt);
  }
  AV.av_packet_free(&pkt);
  // Must come before the close, which frees the streams.
  bool video = streamIndex < int(fmt->nb_streams) &&
               fmt->streams[streamIndex]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
  if (video) {
    TimeBaseNum = fmt->streams[streamIndex]->time_base.num;
    TimeBaseDen = fmt->streams[streamIndex]->time_base.den;
  }
  AV.avformat_close_input(&fmt);
  if (cancelled) return fail("cancelled");
  if (!video) return fail("no such video stream");
  SetPackets(packets);
  if (Times.empty()) return fail("no frames");
  return true;
}

void TFrameIndexer::Start(const QString& file, int streamIndex, TDone done) {
  // The old thread must be joined before the flag is cleared, or it could miss its cancel.
  Stop();
  FCancel = false;
  FThread = std::thread([this, file, streamIndex, done = std::move(done)] {
    auto index = std::make_shared<TFrameIndex>();
    const bool ok = index->Build(file, streamIndex, &FCancel);
    // Runs on the indexing thread, so done must not call Start or Stop: the thread would join
    // itself.
    if (done) done(ok ? std::shared_ptr<const TFrameIndex>(std::move(index)) : nullptr);
  });
}

void TFrameIndexer::Stop() {
  FCancel = true;
  if (FThread.joinable()) FThread.join();
}
