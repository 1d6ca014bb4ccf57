#pragma once
// Where a strip frame came from: the video file and the frame's own place in it. Captured
// frames carry one; pictures inserted from files or pasted from the clipboard carry none.
// The source stays with its frame through edits, replays, moves and exports.
#include <QString>
#include <QtGlobal>

struct TFrameSource {
  QString VideoFile;        // absolute path of the video; empty: the frame has no source
  qint64 PTS = -1;          // the frame's own presentation time, microseconds
  qint64 FrameNumber = -1;  // 0-based number of the frame in the video; -1 when not known
  qint64 Duration = -1;     // length of the video, microseconds; -1 when not known

  bool IsKnown() const { return !VideoFile.isEmpty() && PTS >= 0; }
  // The video's bare file name (no folder).
  QString FileName() const;
  bool operator==(const TFrameSource&) const = default;
};

// The tile's tool tip: "movie.avi, 01:02.345" (and ", frame 1234" when the number is
// known); empty for a frame without a source.
QString FrameSourceToolTip(const TFrameSource& source);

// The play time as a part of a file name: hours, minutes, seconds and milliseconds joined
// by dots, hours always given with at least two digits ("00.01.02.345", "100.00.00.000").
// Negative times count as 0. Only digits and dots, so it is safe in any file system.
QString PlayTimeFileText(qint64 ptsUs);
