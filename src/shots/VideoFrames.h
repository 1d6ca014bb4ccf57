#pragma once
// Reading a video's frames one after another without the player: for the shot detector
// and the contact sheets made from the command line. Every frame gets the time the player
// gives it (microseconds from the first frame, the same rules for streams without times),
// so a time found here is one the player can seek to exactly.
#include <QImage>
#include <QString>

#include "player/FrameConvert.h"
#include "player/VideoDecoder.h"

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class TVideoFrames {
 public:
  TVideoFrames() = default;
  TVideoFrames(const TVideoFrames&) = delete;
  TVideoFrames& operator=(const TVideoFrames&) = delete;
  ~TVideoFrames() { Close(); }

  // Opens the file's video and decodes its first frame (which Next gives first). fast:
  // the decoder may skip its in-loop filters, which is fine for looking at frames small
  // but not for showing them. The media libraries must be loaded. False with *why.
  bool Open(const QString& file, QString* why, bool fast = false);
  void Close();

  int64_t DurationUs() const { return FDurationUs; }  // -1 when not known
  int Width() const { return FWidth; }                // display rotation applied
  int Height() const { return FHeight; }
  double FrameRate() const { return FDec.FrameRate; }

  // The next frame in display order (owned by the reader, valid until the next call);
  // null at the end of the video or where it can no longer be read.
  AVFrame* Next();
  // The frame's play time, microseconds from the first frame.
  int64_t TimeUs(const AVFrame* f) const { return FDec.TimeUs(f); }
  // Goes to the key frame at or before the play time us; Next then gives the frames
  // from there on. False when the container cannot seek.
  bool SeekTo(int64_t us);
  // The frame as a full-size 24-bit picture, rotation applied.
  QImage Picture(const AVFrame* f);

 private:
  AVFrame* Decode();
  AVFormatContext* FFmt = nullptr;
  int FIndex = -1;
  TVideoDecoder FDec;
  TScaler FScaler;
  AVPacket* FPkt = nullptr;
  AVFrame* FFrame = nullptr;
  bool FPending = false;  // FFrame holds the first frame, not yet given out
  bool FEof = false;
  bool FAllPtsAreDts = true;
  int64_t FDurationUs = -1;
  int FWidth = 0, FHeight = 0;
};
