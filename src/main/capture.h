#pragma once
// Frame capture without windows: the time stamp, the by-frame and timed captures and
// their stop rules. The main window derives from TFrameCapture and supplies the player,
// the strip and the buttons.
#include <QImage>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <thread>

#include "strip/frame_source.h"

// Draws the play time (FormatPlayTime of ptsUs div 1000) in red on B, the text ending
// 2 pixels from the right and the bottom edge. Nothing for an empty picture.
void StampPlayTime(QImage& B, int64_t ptsUs);

// ---- capture ---------------------------------------------------------------------------
// What capturing asks of the video player.
class TCapturePlayer {
 public:
  virtual ~TCapturePlayer() = default;
  // The picture now shown, the caller's own (drawing on it changes no other copy).
  virtual QImage CurrentFrame() = 0;
  // The same picture as a copy no other holds, to be drawn on (the time stamp).
  virtual QImage CurrentFrameCopy() { return CurrentFrame().copy(); }
  virtual int64_t CurrentPTS() = 0;  // microseconds
  virtual void Pause() = 0;
  virtual void TogglePause() = 0;
  virtual void StepToNextFrame() = 0;
  // The open video's file (absolute path) and length in microseconds; empty and -1 when
  // not known. The number of the frame now shown, -1 when the player does not know it.
  virtual QString FileName() { return QString(); }
  // A video is open (there is a picture to capture).
  virtual bool HasVideo() { return !CurrentFrame().isNull(); }
  virtual int64_t Duration() { return -1; }
  virtual int64_t CurrentFrameNumber() { return -1; }
  // An exact seek to a play time (microseconds); its position report comes later.
  virtual void SeekExact(int64_t ptsUs) { (void)ptsUs; }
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

  // Without a video no capture starts: the user is told why (CaptureInfo) and false comes
  // back.
  bool CanCapture();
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
  // Capture of the first frame of every shot after the one shown, until N frames are
  // taken: the video is read ahead on a thread of its own for the shots' starts, and the
  // player is taken to each start in turn and its picture captured (stamped as usual).
  void StartCaptureByShots(int32_t N);
  bool CapturingByShots() const { return FShotsOn; }
  // Stop Capture: ends every kind.
  void StopCapture();
  // The player paused or stepped: a timed capture ends, the buttons return to normal.
  void PlayerPausedOrStepped();
  // The player stopped: Stop Capture.
  void PlayerStoppedOrEnded() { StopCapture(); }
  // The player reached the end: Stop Capture, and the user learns when the end came before
  // the frames asked for (none at all, or some of a by-frame capture).
  void PlayerEnded();

  bool TimedCaptureOn() const { return FTimerOn; }
  int TimerInterval() const { return FTimerInterval; }

  // True: nothing is being captured (four capture buttons on, Stop Capture off).
  virtual void SetCaptureButtonNormal(bool Value) = 0;
  // How far the search for shots has read (0 to 1); negative when no search runs.
  virtual void ShotSearchProgress(double fraction) { (void)fraction; }

 protected:
  virtual TCapturePlayer* CapturePlayer() = 0;
  // Hands a picture to the strip, which copies it and ignores an empty one.
  virtual void AppendToStrip(const QImage& B) = 0;
  // A captured picture with its source; by default the source is dropped (AppendToStrip).
  virtual void AppendCapturedFrame(const QImage& B, const TFrameSource& Source);
  // The settings object's AddTimeWatermark.
  virtual bool AddTimeWatermark() const;
  // Tells the user, in one sentence, why a capture took nothing (an information box).
  virtual void CaptureInfo(const QString& text);
  void StopTimer();
  // The shot detector's threshold (the preferences file's, or the default).
  virtual double ShotThreshold() const;

  QTimer TimerCaptureByTime;

 private:
  bool FTimerOn = false;
  int FTimerInterval = 1000;
  // What the capture under way asked for (by-frame; 0 for timed) and has taken so far.
  int32_t FFramesAsked = 0;
  int32_t FFramesTaken = 0;

  // ---- capture by shots (UI thread, but for what the search thread hands over) ----
  void StopShotSearch();
  void ShotFound(unsigned search, int64_t ptsUs);
  void ShotSearchEnded(unsigned search, bool ok, const QString& why);
  void SeekNextShot();
  void CaptureShotStep();
  bool FShotsOn = false;
  bool FShotSearchDone = false;
  unsigned FShotSearch = 0;         // which search the reports belong to
  std::deque<int64_t> FShotStarts;  // found, not yet captured
  int64_t FShotTarget = -1;         // the start the player was sent to
  std::atomic<bool> FShotCancel{false};
  std::thread FShotThread;
};
