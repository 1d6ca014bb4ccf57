#include "FrameSweep.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "TestVideos.h"
#include "player/FFPlayer.h"

namespace {

// The first video stream's time base from ffprobe ("1/12800"), or {0, 0}.
std::pair<int64_t, int64_t> ProbeTimeBase(const QString& file) {
  QByteArray out;
  RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=time_base",
                                      "-of", "compact=p=0:nk=0", file},
          &out);
  // The first line (a transport stream repeats it per program).
  for (const QByteArray& line : out.split('\n'))
    if (line.startsWith("time_base=")) {
      const QList<QByteArray> nd = line.mid(10).split('|').value(0).trimmed().split('/');
      const int64_t num = nd.value(0).toLongLong(), den = nd.value(1).toLongLong();
      if (num > 0 && den > 0) return {num, den};
    }
  return {0, 0};
}

// One entry per line of ffprobe's compact output for a section ("frame" or "packet"), each
// as its keys and values; "N/A" values are left out.
std::vector<QHash<QByteArray, int64_t>> ProbeEntries(const QString& file, const QString& entries) {
  QByteArray out;
  RunTool(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries", entries, "-of",
                                      "compact=p=0:nk=0", file},
          &out);
  std::vector<QHash<QByteArray, int64_t>> rows;
  for (const QByteArray& line : out.split('\n')) {
    if (line.trimmed().isEmpty()) continue;
    QHash<QByteArray, int64_t> row;
    for (const QByteArray& field : line.trimmed().split('|')) {
      const int eq = field.indexOf('=');
      bool ok = false;
      const int64_t v = field.mid(eq + 1).toLongLong(&ok);
      if (eq > 0 && ok) row.insert(field.left(eq), v);
    }
    rows.push_back(row);
  }
  return rows;
}

// Takes one PPM picture (P6, 255 levels, as ffmpeg's ppm encoder writes them) from the front
// of buf; false while it has not all arrived.
bool TakePpm(QByteArray& buf, QImage* out) {
  int pos = 0;
  int fields[3] = {0, 0, 0};
  if (buf.size() < 2) return false;
  if (!buf.startsWith("P6")) {
    *out = QImage();
    buf.clear();
    return true;  // not a picture: a null one ends the reading
  }
  pos = 2;
  for (int& v : fields) {
    while (pos < buf.size() && std::isspace(static_cast<unsigned char>(buf[pos]))) ++pos;
    const int from = pos;
    while (pos < buf.size() && std::isdigit(static_cast<unsigned char>(buf[pos]))) ++pos;
    if (pos >= buf.size()) return false;
    v = buf.mid(from, pos - from).toInt();
  }
  ++pos;  // the one white space after the largest level
  const qsizetype bytes = qsizetype(fields[0]) * fields[1] * 3;
  if (fields[2] != 255 || fields[0] <= 0 || fields[1] <= 0) {
    *out = QImage();
    buf.clear();
    return true;
  }
  if (buf.size() < pos + bytes) return false;
  QImage img(fields[0], fields[1], QImage::Format_RGB888);
  for (int y = 0; y < fields[1]; ++y)
    memcpy(img.scanLine(y), buf.constData() + pos + qsizetype(y) * fields[0] * 3, size_t(fields[0]) * 3);
  buf.remove(0, pos + bytes);
  *out = img;
  return true;
}

int64_t TicksToUs(int64_t ticks, std::pair<int64_t, int64_t> tb) {
  const __int128 x = __int128(ticks) * tb.first * 1000000;
  const int64_t den = tb.second;
  return int64_t(x >= 0 ? (x + den / 2) / den : -((-x + den / 2) / den));
}

}  // namespace

QImage SamplePicture(const QImage& image, int step) {
  const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
  if (step <= 1 || rgb.isNull()) return rgb;
  QImage s((rgb.width() + step - 1) / step, (rgb.height() + step - 1) / step, QImage::Format_RGB888);
  for (int y = 0; y < s.height(); ++y) {
    const uchar* from = rgb.constScanLine(y * step);
    uchar* to = s.scanLine(y);
    for (int x = 0; x < s.width(); ++x) memcpy(to + 3 * x, from + 3 * x * step, 3);
  }
  return s;
}

double PictureDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull() || a.format() != QImage::Format_RGB888 || b.format() != QImage::Format_RGB888)
    return 255;
  int64_t sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* p = a.constScanLine(y);
    const uchar* q = b.constScanLine(y);
    for (int x = 0; x < a.width() * 3; ++x) sum += std::abs(int(p[x]) - int(q[x]));
  }
  return double(sum) / (double(a.width()) * a.height() * 3);
}

// The reference is ffmpeg's, through its command line: the pictures from the ffmpeg command
// (its decoder run on one thread, as a decode from the start gives them, every frame passed
// through as it comes), the times from ffprobe's integer time stamps and the stream's time
// base. The player's picture is compared with it by what must be exact (the time, the drawn
// index) exactly, and by pixels within a tolerance: the player converts to RGB with its own
// scaler settings (and its own tone mapping for HDR), which round differently from ffmpeg's
// filters, so equal checksums would fail on rounding alone.
TReference FfmpegReference(const QString& file, const TReferenceOptions& options) {
  TReference ref;
  ref.Tolerance = options.Tolerance;
  ref.Indexed = options.Indexed || options.IndexRate > 0;
  const std::pair<int64_t, int64_t> tb = ProbeTimeBase(file);
  if (tb.first <= 0) {
    ref.Error = QStringLiteral("ffprobe finds no video stream in %1").arg(file);
    return ref;
  }
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"),
               {"-hide_banner", "-nostdin", "-loglevel", "error", "-threads", "1", "-i", file, "-map", "0:v:0",
                "-fps_mode", "passthrough", "-vf", options.Chain.isEmpty() ? QStringLiteral("format=rgb24") : options.Chain,
                "-c:v", "ppm", "-f", "image2pipe", "-"});
  if (!ffmpeg.waitForStarted(30000)) {
    ref.Error = QStringLiteral("ffmpeg could not be started");
    return ref;
  }
  QByteArray buf;
  bool bad = false;
  for (;;) {
    const bool more = ffmpeg.waitForReadyRead(-1);
    buf += ffmpeg.readAllStandardOutput();
    QImage img;
    while (!bad && TakePpm(buf, &img)) {
      if (img.isNull()) {
        bad = true;
        break;
      }
      if (ref.Frames.empty()) ref.Step = std::max(1, img.width() / 320);
      TReferenceFrame frame;
      if (ref.Indexed) frame.Index = ReadFrameIndex(img);
      frame.Sample = SamplePicture(img, ref.Step);
      ref.Frames.push_back(frame);
    }
    if (!more && ffmpeg.state() == QProcess::NotRunning) break;
  }
  ffmpeg.waitForFinished(-1);
  if (bad || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
    ref.Error = QStringLiteral("ffmpeg could not decode %1: %2")
                    .arg(file, QString::fromLocal8Bit(ffmpeg.readAllStandardError().right(500)).trimmed());
    return ref;
  }
  const std::vector<QHash<QByteArray, int64_t>> frames =
      ProbeEntries(file, QStringLiteral("frame=pts,best_effort_timestamp,pkt_duration"));
  if (ref.Frames.empty() || frames.size() != ref.Frames.size()) {
    ref.Error = QStringLiteral("ffmpeg gave %1 pictures, ffprobe %2 frames for %3")
                    .arg(ref.Frames.size()).arg(frames.size()).arg(file);
    return ref;
  }
  const size_t n = frames.size();
  if (ref.Indexed)
    for (size_t i = 0; i < n; ++i)
      if (ref.Frames[i].Index < 0 || (i > 0 && ref.Frames[i].Index <= ref.Frames[i - 1].Index)) {
        ref.Error = QStringLiteral("ffmpeg's frame %1 of %2 does not show the next index").arg(i).arg(file);
        return ref;
      }

  if (options.IndexRate > 0) {
    // Frame k at k / rate, to the microsecond.
    ref.DerivedTimes = true;
    const int first = ref.Frames.front().Index;
    for (TReferenceFrame& f : ref.Frames) f.Pts = TicksToUs(f.Index - first, {1, options.IndexRate});
    ref.End = ref.Frames.back().Pts + TicksToUs(1, {1, options.IndexRate});
    return ref;
  }
  // The frames' own times (ffmpeg's guess where a frame has none). Where they are missing or
  // run backwards (the container has no display times), or where asked for, the packets'
  // times in order.
  std::vector<int64_t> ticks;
  for (const auto& f : frames) {
    if (options.PacketTimes) break;
    const int64_t t = f.value("pts", f.value("best_effort_timestamp", INT64_MIN));
    if (t == INT64_MIN || (!ticks.empty() && t < ticks.back())) break;
    ticks.push_back(t);
  }
  if (options.PacketTimes || ticks.size() < n) {
    ref.DerivedTimes = true;
    ticks.clear();
    for (const auto& p : ProbeEntries(file, QStringLiteral("packet=pts,dts"))) {
      const int64_t t = p.value("pts", p.value("dts", INT64_MIN));
      if (t != INT64_MIN) ticks.push_back(t);
    }
    std::sort(ticks.begin(), ticks.end());
    if (ticks.size() < n) {
      ref.Error = QStringLiteral("%1 has fewer timed packets than frames").arg(file);
      return ref;
    }
    ticks.resize(n);
  }
  // Frames that share a time keep their order: each starts a tick after the one before.
  for (size_t i = 1; i < n; ++i) ticks[i] = std::max(ticks[i], ticks[i - 1] + 1);
  for (size_t i = 0; i < n; ++i) ref.Frames[i].Pts = TicksToUs(ticks[i] - ticks[0], tb);
  const int64_t lastDuration = frames.back().value("pkt_duration", 0);
  const int64_t endTicks = lastDuration > 0 ? ticks.back() + lastDuration
                           : n > 1          ? 2 * ticks.back() - ticks[n - 2]
                                            : ticks.back() + 1;
  ref.End = TicksToUs(endTicks - ticks[0], tb);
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
  // Whether the picture shown (sampled, and its drawn index) is ffmpeg's frame `want`: the
  // same index where the frames carry one, within the tolerance of ffmpeg's picture, and no
  // nearer to a neighbour's (two frames alike are told apart by their times alone).
  auto samePicture = [&](int want, const QImage& sample, int index) {
    const TReferenceFrame& w = ref.Frames[want];
    if (ref.Indexed && index != w.Index) return false;
    const double d = PictureDifference(sample, w.Sample);
    if (d > ref.Tolerance) return false;
    for (int j = std::max(0, want - 2); j <= std::min(n - 1, want + 2); ++j)
      if (j != want && PictureDifference(sample, ref.Frames[j].Sample) < d) return false;
    return true;
  };
  // Which frame the player shows now, described for a message.
  auto describe = [&](int64_t pts, const QImage& sample, int index) {
    QStringList what;
    for (int i = 0; i < n; ++i)
      if (ref.Frames[i].Pts == pts) what << QStringLiteral("time of frame %1").arg(i);
    if (ref.Indexed) {
      int at = -1;
      for (int i = 0; i < n; ++i)
        if (ref.Frames[i].Index == index) at = i;
      what << (at >= 0 ? QStringLiteral("index of frame %1").arg(at) : QStringLiteral("index %1, no frame's").arg(index));
    }
    int nearest = 0;
    double least = 256;
    for (int i = 0; i < n; ++i) {
      const double d = PictureDifference(sample, ref.Frames[i].Sample);
      if (d < least) least = d, nearest = i;
    }
    what << QStringLiteral("nearest picture frame %1's, %2 levels off").arg(nearest).arg(least, 0, 'f', 2);
    return QStringLiteral("%1 us (%2)").arg(pts).arg(what.join(", "));
  };
  auto check = [&](int want, const QString& what) {
    if (answer.isValid() && answer.elapsed() > fig.LongestMs) {
      fig.LongestMs = answer.elapsed();
      fig.Longest = what;
    }
    const int64_t pts = player.CurrentPTS();
    const QImage shown = player.CurrentFrame();
    const QImage sample = SamplePicture(shown, ref.Step);
    const int index = ref.Indexed ? ReadFrameIndex(shown) : -1;
    const int64_t number = ReportedFrameNumber(player);
    const bool timeRight = pts == ref.Frames[want].Pts;
    bool right = timeRight && samePicture(want, sample, index);
    if (!right && timeRight && options.AllowOtherPixels) {
      if (std::find(fig.OtherPixels.begin(), fig.OtherPixels.end(), want) == fig.OtherPixels.end())
        fig.OtherPixels.push_back(want);
      right = true;
    }
    if (!right && fig.Wrong.size() < 40)
      fig.Wrong << QStringLiteral("%1: %2 instead of frame %3 (%4 us)")
                       .arg(what, describe(pts, sample, index)).arg(want).arg(ref.Frames[want].Pts);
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
