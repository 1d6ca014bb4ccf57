#pragma once
// Turning a decoded video frame into the player's picture: full size, 24-bit RGB, display
// rotation applied. The player and the tools that check it against a full decode share it,
// so that the same frame always gives the same pixels.
#include <QImage>
#include <QSize>

#include <memory>
#include <mutex>
#include <vector>

#include "app/AVLib.h"

// A scaler to 24-bit RGB and the colour settings it was made for.
struct TScaler {
  SwsContext* Sws = nullptr;
  int Space = -1, Range = -1;
  void Free();
};

// Pixel memory for pictures that is used again: when the last QImage sharing a picture's
// pixels goes (on whatever thread), its buffer comes back here, so that a later picture of
// the same size is written into memory already mapped instead of fresh pages. Pictures
// outlive the pool safely (each keeps it alive). Any thread.
class TPicturePool : public std::enable_shared_from_this<TPicturePool> {
 public:
  // maxFree: the most unused buffers kept; more are given back to the system.
  static std::shared_ptr<TPicturePool> Create(int maxFree);
  ~TPicturePool();
  // A picture of that size and format (uninitialised pixels); a null one when out of memory.
  QImage NewImage(int width, int height, QImage::Format format);

 private:
  explicit TPicturePool(int maxFree) : FMaxFree(maxFree) {}
  struct TBuffer {
    uchar* Data;
    size_t Size;
  };
  struct TTag;
  static void Release(void* tag);
  std::mutex FMutex;
  std::vector<TBuffer> FFree;
  int FMaxFree;
};

// The frame as a picture (rotation: clockwise degrees, a multiple of 90) and the size at
// which it is to appear (sample aspect ratio honoured). False when it cannot be converted.
// pool: where the picture's memory comes from (none: a picture of its own).
bool ConvertVideoFrame(const AVFrame* f, int rotation, QImage& out, QSize& display, TScaler& sc,
                       TPicturePool* pool = nullptr);

// The display rotation a stream asks for (clockwise degrees: 0, 90, 180 or 270).
int StreamRotation(const AVStream* vs);
