#pragma once
// The frame-accuracy sweep: every frame of a file, reached by exact seeks (first, middle and
// last microsecond of its display interval), by stepping forward over the whole file and by
// stepping back from the end, each answer compared with ffmpeg's own decode of the file (the
// ffmpeg and ffprobe commands, not the player's code): the frame's time exactly, the index
// drawn in the test videos' frames exactly, the pixels within a tolerance.
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <vector>

struct TReferenceFrame {
  int64_t Pts = 0;  // microseconds from the first frame
  int Index = -1;   // the index drawn in the frame (test videos), -1 where there is none
  QImage Sample;    // ffmpeg's 24-bit RGB picture, every Step-th pixel of every Step-th row
};

// How ffmpeg's decode of a file becomes the reference.
struct TReferenceOptions {
  // ffmpeg's conversion of a decoded frame to 24-bit RGB (a filter chain); empty: its own.
  QString Chain;
  // The frames carry their index drawn in them (the test videos, TestVideos.h): the player's
  // picture must show the index of ffmpeg's, and ffmpeg's indices must rise frame by frame.
  bool Indexed = false;
  // Frames a second at which the drawn indices count: the frames' times are taken from their
  // indices (frame k at k / rate from the first). For files whose container gives no display
  // times that ffmpeg could report (packed B-frames in AVI, decode times as presentation
  // times); 0: the times ffmpeg reports.
  int IndexRate = 0;
  // The times are the stream's packet times in order (from ffprobe), one picture per packet:
  // the reading of Video for Windows AVI, where every chunk is a slot of the frame rate and
  // the pictures come out one per chunk (packed B-frames included). Where ffmpeg's own frame
  // times are missing or run backwards this reading is taken anyway.
  bool PacketTimes = false;
  // The most the player's picture may differ from ffmpeg's, as a mean absolute difference
  // per channel in levels (see PictureDifference).
  double Tolerance = 1.0;
};

// ffmpeg's full decode from the first packet to the last.
struct TReference {
  std::vector<TReferenceFrame> Frames;  // in display order
  int64_t End = 0;  // where the last frame's display interval ends (microseconds)
  int Step = 1;     // the sampling of the pictures (both ways)
  double Tolerance = 1.0;
  bool Indexed = false;
  // ffmpeg had no display-order times for the file: the times are the stream's packet times
  // in order (as ffprobe lists them), or from the drawn indices where options asked for it.
  bool DerivedTimes = false;
  QString Error;
};

TReference FfmpegReference(const QString& file, const TReferenceOptions& options = {});
// Every step-th pixel of every step-th row of a picture, in 24-bit RGB.
QImage SamplePicture(const QImage& image, int step);
// Mean absolute difference per channel in levels of two samples of the same size (a large
// figure for different sizes).
double PictureDifference(const QImage& a, const QImage& b);

struct TSweepFigures {
  int Frames = 0;
  int SeeksRight = 0, SeeksTotal = 0;
  int StepsRight = 0, StepsTotal = 0;  // forward, from the first frame to the last
  int BackRight = 0, BackTotal = 0;    // backward, from the last frame to the first
  int Notifications = 0;  // steps (both ways) answered by exactly one OnPosition
  bool HomeRight = true;  // Home (a seek to 0 without waiting) while paused: frame 0, one OnPosition
  // Answers that came with a frame number from the player, and those whose number was the
  // frame's position in the full decode (the player reports -1 while it does not know).
  int NumbersRight = 0, NumbersTotal = 0;
  // The longest a seek or step took to be answered, and which one it was.
  int64_t LongestMs = 0;
  QString Longest;
  // The sweep ended early: its time limit passed, or it was asked to stop.
  bool TimedOut = false, Stopped = false;
  // Answers that were not the frame asked for: "seek 1234567 us: frame 40 (...) instead of 41".
  QStringList Wrong;
  // Frames the player showed with their own time but other pixels than the full decode
  // (a damaged stretch decoded from another starting point), by reference index.
  std::vector<int> OtherPixels;
  bool AllRight() const {
    return SeeksRight == SeeksTotal && StepsRight == StepsTotal && BackRight == BackTotal && HomeRight &&
           Notifications == StepsTotal + BackTotal && NumbersRight == NumbersTotal && !TimedOut && !Stopped;
  }
  QString Summary() const;
};

struct TSweepOptions {
  bool Seeks = true, Forward = true, Backward = true;
  int SeekEvery = 1;  // sweep the seeks over every n-th frame only
  // Frames whose pixels may differ from the full decode (damaged): an answer with the
  // right time counts as right, and the frame is listed in OtherPixels.
  bool AllowOtherPixels = false;
  // Compare the frame number the player reports with the frame's place in the full decode.
  // Off for a file where the decoder drops a damaged frame altogether: the player numbers
  // frames by the stream's packets, so the dropped frame keeps its number and the frames
  // after it are one above their place in the full decode.
  bool CheckNumbers = true;
  // The most a file may take (its answers so far are kept, the file counts as failed);
  // 0: no limit.
  int TimeLimitMs = 0;
  // Set from elsewhere (a signal handler) to end the sweep at the next answer.
  const std::atomic<bool>* Stop = nullptr;
};

// Runs the sweep with a TFFPlayer (the media libraries must be loaded).
TSweepFigures SweepFile(const QString& file, const TReference& ref, const TSweepOptions& options = {});
