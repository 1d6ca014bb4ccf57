#pragma once
// The video player component: opens a video file with FFmpeg, decodes and plays it on
// threads of its own, plays the sound through SDL2 and hands every picture it shows to a
// screen (TVideoScreen, usually the main window's TVideoPanel) and to CurrentFrame.
//
// All public members are called on the thread that owns the player (the user-interface
// thread). Every notification (OnFileOpen, OnPosition, OnState) is delivered on that
// thread: OnFileOpen directly from inside Open, the others through queued calls.
// Times are microseconds from the first frame (0 is always the first frame). A picture's
// display interval runs from its presentation time to the next picture's (the last one's to
// the end of the stream), and the time reported with a picture is its own. Where the container
// gives no presentation times (packed B-frames in AVI) or gives decode times in their place,
// the times are derived so that pictures are numbered as a full decode numbers them.
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

enum TPlayState {
  psPlay,    // playback started (Open without pausing)
  psPause,   // Pause, or TogglePause into pause
  psResume,  // TogglePause out of pause
  psStep,    // the first StepToNextFrame or StepToPreviousFrame after playing or pausing
  psStop,    // playback ended: Stop, a new Open, or a failure
  psEnd      // the end of the stream was reached
};
Q_DECLARE_METATYPE(TPlayState)

// Flags of Seek. The default (empty) is an exact seek: the picture shown afterwards is the
// one whose display interval holds the target time.
enum TSeekFlag : unsigned {
  sfExact = 0,
  sfKeyFrame = 1,   // fast: land on the key frame at or before the target
  sfBackward = 2,   // exact, but keep the last frame that starts BEFORE the target time
                    // (the building block of a one-frame step backward)
};
using TSeekFlags = unsigned;

// Where the player shows its pictures. Called on the player's (user-interface) thread only.
class TVideoScreen {
 public:
  virtual ~TVideoScreen() = default;
  // A new picture is shown. frame: the full-size 24-bit picture (rotation applied);
  // displaySize: the size at which it should appear, sample aspect ratio honoured
  // (same proportions as the frame when its pixels are square).
  virtual void ShowVideoFrame(const QImage& frame, QSize displaySize) = 0;
  // Nothing is shown any more (stopped, closed): the screen goes black.
  virtual void ClearVideoFrame() = 0;
};

// Base of media players; the application only ever uses TFFPlayer.
class TCustomPlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
};

class TFFPlayerPrivate;

class TFFPlayer : public TCustomPlayer {
  Q_OBJECT
 public:
  explicit TFFPlayer(QObject* parent = nullptr);
  ~TFFPlayer() override;  // stops playback and joins every thread

  // The media libraries (FFmpeg and SDL2), shared by all players of the process.
  static bool AVLibLoaded();
  // APath: folder ending with "/"; true when every library loaded from there. On failure
  // AError (when given) says why.
  static bool LoadAVLib(const QString& APath, QString* AError = nullptr);

  // Opens AFileName and shows its first picture on AScreenHandle (may be null). A video
  // already open is stopped first (psStop). Raises OnFileOpen before it returns. Starts
  // playback (psPlay) unless APaused. False, with nothing open, when the file cannot be
  // played (missing, no media, no video stream, truncated, empty picture size).
  bool Open(const QString& AFileName, TVideoScreen* AScreenHandle = nullptr, bool APaused = false);
  // Pauses; nothing when paused already or nothing is open.
  void Pause();
  // Resumes a paused (or stepped) video; nothing when playing or nothing is open.
  void Resume();
  // Pauses a playing video, resumes a paused one.
  void TogglePause();
  // Shows the next frame in presentation order and stays paused; exactly one OnPosition
  // follows (whatever the frame rate). At the end of the stream: psEnd instead.
  void StepToNextFrame();
  // Shows the frame before the one shown, in presentation order, and leaves the player
  // paused; exactly one OnPosition follows. Nothing at the first frame (a playing video is
  // paused there). On a damaged file: the nearest decodable frame before, or, when none
  // can be found, the picture shown stays and is reported again. Needs at most one exact seek; the frames before it are kept (within a
  // memory limit), so further steps backward are served without decoding again.
  void StepToPreviousFrame();
  // Ends playback (psStop, the screen goes black). AWaitForStop: return only when the
  // threads have ended; otherwise they are joined by the next Open or the destructor.
  void Stop(bool AWaitForStop = false);
  // Moves the position to APTS (microseconds). Requests made while an earlier one is still
  // running replace it (the newest wins; a running one gives way once it has run half a
  // second). No seek works longer than 10 seconds: on a damaged file it then shows the
  // latest frame it decoded before APTS, or keeps the picture shown. Steps asked for before
  // it are answered first (Seek waits for them). AWaitForSeekEnd:
  // return when the target picture is shown (its OnPosition is then delivered before Seek
  // returns).
  void Seek(int64_t APTS, TSeekFlags ASeekFlags = sfExact, bool AWaitForSeekEnd = false);

  // The picture now shown, at the frame's full size (display rotation applied), 24 bits per
  // pixel (QImage::Format_RGB888); 0 x 0 when nothing is open. The caller's own picture:
  // it shares the pixels until either side changes them (drawing on it leaves the screen's
  // picture as it was), and later pictures never overwrite it.
  QImage CurrentFrame() const;
  // The picture now shown as a copy no one else holds (null when nothing is open), in
  // memory the player has ready for its pictures: for drawing on at once (the time stamp
  // of a capture), where drawing on CurrentFrame would first copy it into fresh memory.
  QImage CurrentFrameCopy() const;
  // Time of the picture now shown (microseconds); 0 when nothing is open.
  int64_t CurrentPTS() const;

  // Frame numbers: the display number of a frame is its 0-based place, in presentation
  // order, among the frames a full decode of the video shows (frames an edit list leaves
  // out are not counted; frames sharing a time count in decode order). They come from an
  // index of the file's packets that Open starts building in the background; until it is
  // ready (OnIndexReady) every number is unknown (-1). No numbers with video filters.
  // The number of the picture now shown; -1 when unknown or nothing is open.
  int64_t CurrentFrameNumber() const;
  // The number of frames of the open video; -1 until the index is ready.
  int64_t FrameCount() const;
  // The time of frame ANumber (microseconds, as CurrentPTS gives it; an exact Seek there
  // shows that frame); -1 when unknown or out of range.
  int64_t FrameTime(int64_t ANumber) const;

  // An FFmpeg filter-graph description applied to the video before display and capture;
  // empty: no filter. Takes effect at the next Open.
  QString VideoFilters() const;
  void SetVideoFilters(const QString& AFilters);

  // What the open video is (valid between a successful Open and psStop).
  bool IsOpen() const;
  bool Paused() const;
  TPlayState State() const;
  int64_t Duration() const;     // microseconds
  int FrameWidth() const;       // display rotation applied
  int FrameHeight() const;
  double FrameRate() const;     // nominal frames per second (0 when unknown)
  bool HasAudio() const;        // the sound is playing through an audio device
  QString FileName() const;
  // Why the last Open returned false ("not a media file", "no video stream", ...); empty
  // after one that succeeded.
  QString OpenFailure() const;
  // Frames that playback skipped because they were late (since Open).
  int64_t DroppedFrames() const;

 signals:
  // Raised inside Open once the file is known to play. AScreenWidth/AScreenHeight: in-out,
  // the size proposed for the screen (display aspect applied); a handler may change them.
  void OnFileOpen(QObject* Sender, qint64 ADuration, int AFrameWidth, int AFrameHeight,
                  int* AScreenWidth, int* AScreenHeight);
  // A newly shown picture at APTS: for each playback frame more than 10,000 us from the
  // last one reported, for every StepToNextFrame and StepToPreviousFrame, and for the
  // picture a seek lands on. A seek or step that finds nothing decodable where it looks
  // (a damaged stretch) reports the picture still shown, the nearest decodable one.
  void OnPosition(QObject* Sender, qint64 APTS);
  void OnState(QObject* Sender, TPlayState APlayState);
  // The frame index of the open video is ready: frame numbers are known from now on.
  // AFrameCount: the number of frames.
  void OnIndexReady(QObject* Sender, qint64 AFrameCount);

 private:
  friend class TFFPlayerPrivate;
  std::unique_ptr<TFFPlayerPrivate> d;
};
