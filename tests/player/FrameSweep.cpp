#include "FrameSweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <functional>

#include "desktop/AVLib.h"
#include "player/FFPlayer.h"
#include "player/FrameConvert.h"

uint64_t PictureSum(const QImage& image) {
  uint64_t h = 1469598103934665603ull;
  const int rowBytes = image.width() * (image.depth() / 8);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < rowBytes; ++x) h = (h ^ row[x]) * 1099511628211ull;
  }
  return h ^ (uint64_t(image.width()) << 32 | uint64_t(image.height()));
}

TReference DecodeWholeFile(const QString& file) {
  TReference ref;
  AV.av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* fmt = nullptr;
  const QByteArray path = QFile::encodeName(file);
  if (AV.avformat_open_input(&fmt, path.constData(), nullptr, nullptr) < 0) {
    ref.Error = QStringLiteral("cannot open %1").arg(file);
    return ref;
  }
  AVCodecContext* ctx = nullptr;
  AVPacket* pkt = AV.av_packet_alloc();
  AVFrame* f = AV.av_frame_alloc();
  TScaler scaler;
  struct TRaw {
    int64_t Ts;
    uint64_t Sum;
  };
  std::vector<TRaw> raw;
  std::vector<int64_t> packetTimes;
  int64_t packetEnd = INT64_MIN;
  int vi = -1, rotation = 0;
  bool packed = false, allPtsAreDts = true;
  int reorder = 0;
  int64_t lastDuration = 0;
  AVRational tb{1, 1};
  auto receive = [&] {
    while (AV.avcodec_receive_frame(ctx, f) >= 0) {
      QImage img;
      QSize display;
      if (ConvertVideoFrame(f, rotation, img, display, scaler))
        raw.push_back({f->pts != AV_NOPTS_VALUE ? f->pts : f->best_effort_timestamp, PictureSum(img)});
      AV.av_frame_unref(f);
    }
  };
  if (AV.avformat_find_stream_info(fmt, nullptr) >= 0 &&
      (vi = AV.av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0)) >= 0) {
    AVStream* vs = fmt->streams[vi];
    tb = vs->time_base;
    rotation = StreamRotation(vs);
    const AVCodec* codec = AV.avcodec_find_decoder(vs->codecpar->codec_id);
    ctx = codec ? AV.avcodec_alloc_context3(codec) : nullptr;
    if (ctx && AV.avcodec_parameters_to_context(ctx, vs->codecpar) >= 0) {
      ctx->thread_count = 1;
      ctx->pkt_timebase = tb;
      ctx->flags2 |= AV_CODEC_FLAG2_SHOW_ALL;  // as the player decodes
      if (AV.avcodec_open2(ctx, codec, nullptr) >= 0) {
        while (AV.av_read_frame(fmt, pkt) >= 0) {
          if (pkt->stream_index == vi) {
            const int64_t ts = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
            // A placeholder of packed B-frames: a packet of a few bytes without a time.
            packed = packed || (vs->codecpar->codec_id == AV_CODEC_ID_MPEG4 && pkt->size > 0 && pkt->size <= 10 &&
                                pkt->pts == AV_NOPTS_VALUE && qstrcmp(fmt->iformat->name, "avi") == 0);
            allPtsAreDts = allPtsAreDts && pkt->pts == pkt->dts;
            if (pkt->duration > 0) lastDuration = pkt->duration;
            if (ts != AV_NOPTS_VALUE) {
              packetTimes.push_back(ts);
              packetEnd = std::max(packetEnd, ts + std::max<int64_t>(pkt->duration, 0));
            }
            AV.avcodec_send_packet(ctx, pkt);
            receive();
          }
          AV.av_packet_unref(pkt);
        }
        AV.avcodec_send_packet(ctx, nullptr);
        receive();
        reorder = std::max(ctx->has_b_frames, vs->codecpar->video_delay);
      }
    }
  }
  if (raw.empty() && ref.Error.isEmpty()) ref.Error = QStringLiteral("no picture decoded from %1").arg(file);
  if (ctx) AV.avcodec_free_context(&ctx);
  AV.av_frame_free(&f);
  AV.av_packet_free(&pkt);
  scaler.Free();
  AV.avformat_close_input(&fmt);
  if (!ref.Error.isEmpty()) return ref;

  // The frames' own times (or ffmpeg's best guess), unless the stream has packed B-frames or
  // the container gave decode times as presentation times in a stream that reorders: then
  // the packets' times in order, as the pictures come out. A picture never starts before
  // or with the one before it: it starts a tick later.
  if (packed || (allPtsAreDts && reorder > 0)) {
    ref.DerivedTimes = true;
    std::sort(packetTimes.begin(), packetTimes.end());
    for (size_t i = 0; i < raw.size(); ++i) raw[i].Ts = i < packetTimes.size() ? packetTimes[i] : AV_NOPTS_VALUE;
  }
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i].Ts == AV_NOPTS_VALUE) raw[i].Ts = i == 0 ? 0 : raw[i - 1].Ts + std::max<int64_t>(1, lastDuration);
    if (i > 0 && raw[i].Ts <= raw[i - 1].Ts) raw[i].Ts = raw[i - 1].Ts + 1;
  }
  const int64_t origin = raw.front().Ts;
  for (const TRaw& r : raw) ref.Frames.push_back({AV.av_rescale_q(r.Ts - origin, tb, AVRational{1, 1000000}), r.Sum});
  const int64_t last = ref.Frames.back().Pts;
  ref.End = packetEnd == INT64_MIN ? last + 1 : AV.av_rescale_q(packetEnd - origin, tb, AVRational{1, 1000000});
  if (ref.End <= last) ref.End = last + (ref.Frames.size() > 1 ? last - ref.Frames[ref.Frames.size() - 2].Pts : 40000);
  return ref;
}

QString TSweepFigures::Summary() const {
  QString s = QStringLiteral("%1 frames, seeks %2/%3, steps forward %4/%5, steps back %6/%7, one notification per step %8/%9, Home %10")
                  .arg(Frames).arg(SeeksRight).arg(SeeksTotal).arg(StepsRight).arg(StepsTotal).arg(BackRight).arg(BackTotal)
                  .arg(Notifications).arg(StepsTotal + BackTotal).arg(HomeRight ? "right" : "WRONG");
  s += NumbersTotal > 0 ? QStringLiteral(", frame numbers %1/%2").arg(NumbersRight).arg(NumbersTotal)
                        : QStringLiteral(", no frame numbers reported");
  if (!OtherPixels.empty()) s += QStringLiteral(", %1 frames with other pixels (damaged)").arg(OtherPixels.size());
  s += QStringLiteral(", longest answer %1 ms (%2)").arg(LongestMs).arg(Longest);
  if (TimedOut) s += QStringLiteral(", TIME LIMIT REACHED");
  if (Stopped) s += QStringLiteral(", STOPPED");
  return s;
}

namespace {

// The number of the frame shown, where the player reports one (-1: not known).
template <typename TPlayer>
int64_t ReportedFrameNumber(TPlayer& player) {
  if constexpr (requires { player.CurrentFrameNumber(); })
    return player.CurrentFrameNumber();
  else
    return -1;
}

}  // namespace

TSweepFigures SweepFile(const QString& file, const TReference& ref, const TSweepOptions& options) {
  TSweepFigures fig;
  const int n = int(ref.Frames.size());
  fig.Frames = n;
  QElapsedTimer clock;
  clock.start();
  // True once the sweep must end: asked to stop, or out of time (said once in Wrong).
  auto over = [&] {
    if (fig.Stopped || fig.TimedOut) return true;
    if (options.Stop && options.Stop->load()) {
      fig.Stopped = true;
      fig.Wrong << QStringLiteral("stopped after %1 s").arg(clock.elapsed() / 1000.0, 0, 'f', 1);
    } else if (options.TimeLimitMs > 0 && clock.elapsed() > options.TimeLimitMs) {
      fig.TimedOut = true;
      fig.Wrong << QStringLiteral("time limit of %1 s reached").arg(options.TimeLimitMs / 1000.0, 0, 'f', 1);
    }
    return fig.Stopped || fig.TimedOut;
  };
  // Runs the event loop until cond holds; false when the sweep must end first (or after
  // 30 s without an answer).
  auto wait = [&](const std::function<bool()>& cond) {
    QElapsedTimer t;
    t.start();
    while (!cond()) {
      if (over() || t.elapsed() > 30000) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
  };
  TFFPlayer player;
  int positions = 0;
  QObject::connect(&player, &TFFPlayer::OnPosition, [&](QObject*, qint64) { ++positions; });
  if (!player.Open(file, nullptr, true)) {
    fig.Wrong << QStringLiteral("the player refused the file");
    return fig;
  }
  wait([&] { return positions > 0; });
  QElapsedTimer answer;  // since the seek or step now being answered was asked for
  // A seek answered (its one notification), within the sweep's time.
  auto seek = [&](int64_t t) {
    const int before = positions;
    answer.start();
    player.Seek(t, sfExact, false);
    return wait([&] { return positions > before; });
  };
  // Which frame the player shows now, described for a message.
  auto describe = [&](int64_t pts, uint64_t sum) {
    QStringList what;
    for (int i = 0; i < n; ++i)
      if (ref.Frames[i].Pts == pts) what << QStringLiteral("time of frame %1").arg(i);
    for (int i = 0; i < n; ++i)
      if (ref.Frames[i].Sum == sum) {
        what << QStringLiteral("picture of frame %1").arg(i);
        break;
      }
    return QStringLiteral("%1 us (%2)").arg(pts).arg(what.isEmpty() ? QStringLiteral("no frame's picture") : what.join(", "));
  };
  auto check = [&](int want, const QString& what) {
    if (answer.isValid() && answer.elapsed() > fig.LongestMs) {
      fig.LongestMs = answer.elapsed();
      fig.Longest = what;
    }
    const int64_t pts = player.CurrentPTS();
    const uint64_t sum = PictureSum(player.CurrentFrame());
    const int64_t number = ReportedFrameNumber(player);
    const bool timeRight = pts == ref.Frames[want].Pts;
    bool right = timeRight && sum == ref.Frames[want].Sum;
    if (!right && timeRight && options.AllowOtherPixels) {
      if (std::find(fig.OtherPixels.begin(), fig.OtherPixels.end(), want) == fig.OtherPixels.end())
        fig.OtherPixels.push_back(want);
      right = true;
    }
    if (!right && fig.Wrong.size() < 40)
      fig.Wrong << QStringLiteral("%1: %2 instead of frame %3 (%4 us)").arg(what, describe(pts, sum)).arg(want).arg(ref.Frames[want].Pts);
    if (number >= 0 && options.CheckNumbers) {
      ++fig.NumbersTotal;
      if (number == want)
        ++fig.NumbersRight;
      else if (fig.Wrong.size() < 40)
        fig.Wrong << QStringLiteral("%1: reported as frame number %2 instead of %3").arg(what).arg(number).arg(want);
    }
    return right;
  };

  if (options.Seeks) {
    for (int i = 0; i < n && !over(); i += std::max(1, options.SeekEvery)) {
      const int64_t from = ref.Frames[i].Pts;
      const int64_t to = (i + 1 < n ? ref.Frames[i + 1].Pts : ref.End) - 1;
      const std::vector<int64_t> targets = to > from ? std::vector<int64_t>{from, from + (to - from) / 2, to}
                                                     : std::vector<int64_t>{from};
      for (int64_t t : targets) {
        const QString what = QStringLiteral("seek to %1 us").arg(t);
        if (!seek(t)) {
          if (over()) break;  // not answered in time: not counted
          ++fig.SeeksTotal;
          if (fig.Wrong.size() < 40) fig.Wrong << what + QStringLiteral(": no answer");
          continue;
        }
        ++fig.SeeksTotal;
        if (check(i, what)) ++fig.SeeksRight;
      }
    }
  }
  // A step's answer: exactly one notification, checked when the next step starts.
  int expected = -1;
  auto settle = [&] {
    QCoreApplication::processEvents();
    if (expected >= 0 && positions == expected) ++fig.Notifications;
    expected = -1;
  };
  auto step = [&](bool forward, int want) {
    settle();
    const int before = positions;
    answer.start();
    forward ? player.StepToNextFrame() : player.StepToPreviousFrame();
    if (!wait([&] { return positions > before; })) {
      if (!over() && fig.Wrong.size() < 40)
        fig.Wrong << QStringLiteral("step %1 to frame %2: no answer").arg(forward ? "forward" : "back").arg(want);
      return false;
    }
    expected = before + 1;
    return check(want, QStringLiteral("step %1 to frame %2").arg(forward ? "forward" : "back").arg(want));
  };
  if (options.Forward && n > 1 && !over() && seek(0)) {
    for (int i = 1; i < n && !over(); ++i) {
      const bool right = step(true, i);
      if (over()) break;
      ++fig.StepsTotal;
      if (right) ++fig.StepsRight;
    }
    settle();
  }
  if (options.Backward && n > 1 && !over() && seek(ref.Frames[n - 1].Pts)) {
    for (int i = n - 2; i >= 0 && !over(); --i) {
      const bool right = step(false, i);
      if (over()) break;
      ++fig.BackTotal;
      if (right) ++fig.BackRight;
    }
    settle();
  }
  // Home while paused, as the main window asks for it (no waiting): the first frame with
  // its own time, answered by one notification.
  if (n > 3 && !over() && seek(ref.Frames[n / 2].Pts)) {
    settle();
    const int before = positions;
    answer.start();
    player.Seek(0, sfExact, false);
    fig.HomeRight = wait([&] { return positions > before; }) && check(0, QStringLiteral("Home"));
    QCoreApplication::processEvents();
    fig.HomeRight = fig.HomeRight && positions == before + 1;
  }
  player.Stop(true);
  return fig;
}
