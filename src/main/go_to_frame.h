#pragma once
// "Go to Frame…" without windows: what the user typed (a frame number or a play time) and
// the time an exact seek must go to for it.
#include <QString>
#include <cstdint>
#include <functional>

struct TGoToTarget {
  enum TKind { None, Frame, Time };
  TKind Kind = None;
  int64_t Value = -1;  // the frame number, or the time in microseconds
};

// Reads a frame number ("1234", counted from 0 as the window shows it) or a play time:
// "01:02.345", "1:02:03.5", "62.5" (seconds), with an optional "s". Spaces around are
// ignored. Kind None when the text is neither.
TGoToTarget ParseGoToTarget(const QString& text);

// What the video offers: its length and, once its frames are indexed, their count and
// each one's time (microseconds); frameCount -1 while frame numbers are not known.
struct TGoToVideo {
  int64_t DurationUs = 0;
  int64_t FrameCount = -1;
  std::function<int64_t(int64_t number)> FrameTime;
};

// The time to seek to (exactly) for target; -1 with *error, one sentence for the user,
// when the target cannot be reached.
int64_t GoToTime(const TGoToTarget& target, const TGoToVideo& video, QString* error);

// The text "Go to Frame…" proposes: the number of the frame shown when it is known,
// otherwise its play time.
QString GoToProposal(int64_t frameNumber, int64_t ptsUs);
