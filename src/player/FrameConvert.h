#pragma once
// Turning a decoded video frame into the player's picture: full size, 24-bit RGB, display
// rotation applied. The player and the tools that check it against a full decode share it,
// so that the same frame always gives the same pixels.
#include <QImage>
#include <QSize>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/AVLib.h"

class THdrToSdr;

// A scaler to 24-bit RGB and the colour settings it was made for; HDR frames go through a
// tone mapper of its own (HdrToSdr.h), made with the first of them.
struct TScaler {
  SwsContext* Sws = nullptr;
  int Space = -1, Range = -1;
  std::shared_ptr<THdrToSdr> Hdr;
  void Free();
};

// Pixel memory for pictures that is used again: when the last QImage sharing a picture's
// pixels goes (on whatever thread), its buffer comes back here, so that a later picture of
// the same size is written into memory already mapped instead of fresh pages. Pictures
// outlive the pool safely (each keeps it alive). Any thread.
//
// Pictures that are kept (a capture keeps every one) need fresh memory all the same, and
// the first write to fresh memory is a page fault and a page cleared by the system, which
// for a 1080p picture can cost as much as decoding it. KeepReady has a thread of the pool's
// own prepare such memory ahead, so that the decoding thread finds it ready.
class TPicturePool : public std::enable_shared_from_this<TPicturePool> {
 public:
  // maxFree: the most unused buffers kept; more are given back to the system.
  static std::shared_ptr<TPicturePool> Create(int maxFree);
  ~TPicturePool();
  // A picture of that size and format (uninitialised pixels); a null one when out of memory.
  QImage NewImage(int width, int height, QImage::Format format);
  // Keeps up to count unused buffers for pictures like `like` mapped and written once,
  // prepared on the pool's thread as they are taken; 0 stops preparing more.
  void KeepReady(int count, const QImage& like);
  // Unused buffers the pool holds (prepared or given back).
  int FreeBuffers();

 private:
  explicit TPicturePool(int maxFree) : FMaxFree(maxFree) {}
  struct TBuffer {
    uchar* Data;
    size_t Size;
  };
  struct TTag;
  static void Release(void* tag);
  static size_t BufferSize(int width, int height, QImage::Format format, qsizetype* bytesPerLine);
  int FreeOfSize(size_t size) const;  // FMutex held
  void PrepareLoop();

  std::mutex FMutex;
  std::vector<TBuffer> FFree;
  int FMaxFree;
  // What the pool's thread prepares (FMutex); the thread starts with the first request.
  int FReadyCount = 0;
  size_t FReadySize = 0;
  bool FStop = false;
  std::condition_variable FPrepare;
  std::thread FPreparer;
};

// The frame as a picture (rotation: clockwise degrees, a multiple of 90) and the size at
// which it is to appear (sample aspect ratio honoured). False when it cannot be converted.
// pool: where the picture's memory comes from (none: a picture of its own).
bool ConvertVideoFrame(const AVFrame* f, int rotation, QImage& out, QSize& display, TScaler& sc,
                       TPicturePool* pool = nullptr);

// The display rotation a stream asks for (clockwise degrees: 0, 90, 180 or 270).
int StreamRotation(const AVStream* vs);
