#pragma once
// The sound of the open video: TAudioOutput decodes the audio packets the reader queues,
// resamples them to signed 16-bit samples and feeds a sound device (TAudioDevice), which
// pulls them on a thread of its own; it keeps the audio clock (the media time sounding now)
// that the presenter follows while playing.
//
// Threads and who owns what:
//   UI thread     - Open, SetOrigin, SetPaused and Close (Close waits for a running pull).
//   device thread - Fill, and with it the decoder (FCtx), the resampler (FSwr), the frame
//                   and the buffer of converted sound (FBuf*, FSerial).
//   reader        - Push, PushFlush, ClearQueue; presenter and UI thread - SetMinPts,
//                   ResetClock, ClockAt. What these share with Fill (the packet queue, the
//                   clock anchor and the lower time limit) is guarded by FMutex, taken
//                   after the player's own mutex where both are held.
#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "player/PlayerTypes.h"

struct TAudioFormat {
  int Freq = 0;      // samples per second
  int Channels = 0;  // 1 or 2, interleaved
  int Samples = 0;   // samples the device asks for at a time (its buffer)
};

// A sound device playing interleaved signed 16-bit samples.
class TAudioDevice {
 public:
  // Writes len bytes of sound to stream (on the device's thread).
  using TFill = std::function<void(uint8_t* stream, int len)>;
  virtual ~TAudioDevice() = default;
  // Opens the device paused; *got: the format it plays (may differ from want).
  virtual bool Open(const TAudioFormat& want, TFill fill, TAudioFormat* got) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Closes the device; returns when no fill runs any more.
  virtual void Close() = 0;
};

// SDL2's default sound device; null when SDL has none (no audio subsystem, or only its
// "dummy" driver, which is no device: the player then plays by the system clock).
std::unique_ptr<TAudioDevice> NewSdlAudioDevice();

// No device: nothing sounds. Pull asks for sound as a device's thread would, on the caller's
// thread, so that the sound path can be run and checked without a device or a player.
class TNullAudioDevice : public TAudioDevice {
 public:
  bool Open(const TAudioFormat& want, TFill fill, TAudioFormat* got) override;
  void SetPaused(bool paused) override { FPaused = paused; }
  void Close() override { FFill = nullptr; }
  bool Paused() const { return FPaused; }
  // len bytes of the sound a device would play next; silence (zero bytes) while paused,
  // closed, or where nothing is decoded yet.
  QByteArray Pull(int len);

 private:
  TFill FFill;
  bool FPaused = true;
};

class TAudioOutput {
 public:
  TAudioOutput() = default;
  TAudioOutput(const TAudioOutput&) = delete;
  TAudioOutput& operator=(const TAudioOutput&) = delete;
  ~TAudioOutput() { Close(); }

  // Opens a decoder for the stream and the device (paused); false, with nothing open, when
  // either fails.
  bool Open(const AVStream* as, std::unique_ptr<TAudioDevice> device);
  bool IsOpen() const { return FDevice != nullptr; }
  const TAudioFormat& Format() const { return FFormat; }
  // The stream's time (microseconds on the container's clock) of position 0; before playing.
  void SetOrigin(int64_t originUs) { FOriginUs = originUs; }
  void SetPaused(bool paused);
  // Closes the device, frees the decoder and drops every packet.
  void Close();

  // Takes the packet (a copy the queue owns); beyond kMaxAudioPackets the oldest is dropped
  // (sound not consumed while paused or stepping).
  void Push(AVPacket* pkt, int serial);
  // A seek: packets of the new serial follow; the decoder is flushed when it meets them.
  void PushFlush(int serial);
  void ClearQueue();
  // Sound before this time (microseconds from position 0) is dropped: a seek's target.
  void SetMinPts(int64_t pts);
  // Forgets the clock until sound plays again (paused, resumed).
  void ResetClock();
  // The media time sounding at wall time now (NowUs); false when no sound played in the
  // last half second.
  bool ClockAt(int64_t now, int64_t* pts) const;

  // The device's thread: writes len bytes of sound, silence where nothing is decoded.
  void Fill(uint8_t* stream, int len);

 private:
  bool Refill();

  std::unique_ptr<TAudioDevice> FDevice;
  TAudioFormat FFormat;
  AVRational FTimeBase{1, 1};
  int64_t FOriginUs = 0;
  // ---- device thread ----
  AVCodecContext* FCtx = nullptr;
  SwrContext* FSwr = nullptr;
  AVFrame* FFrame = nullptr;
  QByteArray FBuf;
  int FBufPos = 0;
  int64_t FBufPts = 0;  // microseconds of FBuf's first byte
  int FSerial = -1;
  // ---- guarded by FMutex ----
  mutable std::mutex FMutex;
  std::deque<ffplayer::TPacket> FQueue;
  int64_t FMinPts = INT64_MIN;
  int64_t FClockPts = INT64_MIN;  // media time FClockPts sounded at wall time FClockTime
  int64_t FClockTime = 0;
};
