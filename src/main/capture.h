#pragma once
// Frame capture without windows: the time stamp, the by-frame and timed captures and
// their stop rules, and the number boxes of the Options dialog. The main window derives
// from TFrameCapture and supplies the player, the strip and the buttons.
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>

#include "strip/frame_source.h"

// ---- fonts -------------------------------------------------------------------------------
// "Tahoma" where it is installed, otherwise the sans-serif family fontconfig picks.
QString BaseFontFamily();
// The base font of every window: that family at 8 points.
QFont BaseFont();
// The time stamp's font: that family, bold, 11 pixels (8 points on a 96 dpi surface),
// drawn without anti-aliasing so that every text pixel is pure red.
QFont TimeStampFont();

// Draws the play time (FormatPlayTime of ptsUs div 1000) in red on B, the text ending
// 2 pixels from the right and the bottom edge. Nothing for an empty picture.
void StampPlayTime(QImage& B, int64_t ptsUs);

// ---- number boxes ----------------------------------------------------------------------
// A typed character a number box keeps: the digits 0 to 9 and Backspace (code 8).
bool IsNumberBoxChar(QChar c);
// The box's text as a decimal 32-bit number, or fallback when it is empty or not one.
int32_t ReadBoxNumber(const QString& text, int32_t fallback);

// ---- the open dialog's filter -------------------------------------------------------------
// Extensions of "All Supported Video Files", upper case, without the dot.
QStringList SupportedVideoExtensions();
// Patterns matching each extension in any mix of cases ("*.[mM][pP]4").
QStringList SupportedVideoPatterns();
// The open dialog's filter list: "All Supported Video Files (...)" and "All Files (*)".
QStringList VideoOpenFilters();
bool IsSupportedVideoFile(const QString& fileName);

// ---- capture ---------------------------------------------------------------------------
// What capturing asks of the video player.
class TCapturePlayer {
 public:
  virtual ~TCapturePlayer() = default;
  // The picture now shown, the caller's own (drawing on it changes no other copy).
  virtual QImage CurrentFrame() = 0;
  virtual int64_t CurrentPTS() = 0;  // microseconds
  virtual void Pause() = 0;
  virtual void TogglePause() = 0;
  virtual void StepToNextFrame() = 0;
  // The open video's file (absolute path) and length in microseconds; empty and -1 when
  // not known. The number of the frame now shown, -1 when the player does not know it.
  virtual QString FileName() { return QString(); }
  virtual int64_t Duration() { return -1; }
  virtual int64_t CurrentFrameNumber() { return -1; }
};

class TFrameCapture {
 public:
  TFrameCapture();
  virtual ~TFrameCapture();
  TFrameCapture(const TFrameCapture&) = delete;
  TFrameCapture& operator=(const TFrameCapture&) = delete;

  bool CapturingByFrame = false;      // a by-frame capture is under way
  int32_t FrameCount = 0;             // frames still to capture
  int32_t FrameInterval = 0;          // frames to skip between two captures
  int32_t FrameIntervalCounter = 0;   // frames skipped since the last capture

  // The player's picture now shown, stamped with the play time when AddTimeWatermark is
  // on.
  QImage CaptureFrame();
  // Where the picture now shown comes from: the player's video file, the frame's own time
  // and number. No source (empty) when no video is open.
  TFrameSource CaptureSource();

  // Single capture: the picture now shown; the player is neither paused nor moved.
  void SingleCapture();
  // By-frame capture of N frames, skipping M between two (Next 10, Next 50, Options).
  void StartCaptureByFrame(int32_t N, int32_t M);
  // Run at every position report of the player, after the time display.
  void CaptureByFrameStep();
  // Timed capture every intervalMs milliseconds; resumes the paused player. An interval
  // of 0 never ticks: the capture stays on, capturing nothing, until it is stopped.
  void StartCaptureByTime(int32_t intervalMs);
  void TimerCaptureByTimeTimer();
  // Stop Capture: ends both kinds.
  void StopCapture();
  // The player paused or stepped: a timed capture ends, the buttons return to normal.
  void PlayerPausedOrStepped();
  // The player stopped or reached the end: Stop Capture.
  void PlayerStoppedOrEnded() { StopCapture(); }

  bool TimedCaptureOn() const { return FTimerOn; }
  int TimerInterval() const { return FTimerInterval; }

  // True: nothing is being captured (four capture buttons on, Stop Capture off).
  virtual void SetCaptureButtonNormal(bool Value) = 0;

 protected:
  virtual TCapturePlayer* CapturePlayer() = 0;
  // Hands a picture to the strip, which copies it and ignores an empty one.
  virtual void AppendToStrip(const QImage& B) = 0;
  // A captured picture with its source; by default the source is dropped (AppendToStrip).
  virtual void AppendCapturedFrame(const QImage& B, const TFrameSource& Source);
  // The settings object's AddTimeWatermark.
  virtual bool AddTimeWatermark() const;
  void StopTimer();

  QTimer TimerCaptureByTime;

 private:
  bool FTimerOn = false;
  int FTimerInterval = 1000;
};
