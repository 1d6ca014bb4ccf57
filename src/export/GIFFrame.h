#pragma once
// The frames of an animated GIF as the builder's units pass them on: a frame reduced to
// indexed colour, the settings it is reduced with, and the part of it written as a
// difference from the picture before.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <future>
#include <vector>

// One frame of the animation, already reduced to indexed colour.
struct TGIFFrame {
  int Left = 0, Top = 0;         // where the image lies on the animation's screen
  int Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;   // Width * Height palette indices, top row first (until compressed)
  std::vector<uint8_t> Palette;  // r, g, b per entry; at most 256 entries
  bool Transparent = false;
  int TransIndex = 0;            // index of the lower-left pixel when Transparent, else 0
  uint16_t DelayCs = 0;          // hundredths of a second
  bool KeepPrevious = false;     // disposal "do not dispose" (frame differences); else 0
  QByteArray Compressed;         // the LZW data sub-blocks of the image, each with its length byte
  QString Error;                 // set when the reduction failed
};

// The settings a frame is reduced with, taken when the frame is added.
struct TGIFFrameSettings {
  int Width = 0, Height = 0;
  bool Grayscale = false;
  bool Transparent = false;
  uint32_t Delay = 0;
  float Tolerance = 0;        // see TVLGIF::Tolerance
  float DitherLevel = 1;      // see TVLGIF::DitherLevel
  float FidelityMargin = 0;   // see TVLGIF::FidelityMargin
  int QuantizerSpeed = 8;     // see TVLGIF::QuantizerSpeed
  int MaxColours = 256;       // see TVLGIF::MaxColours
  bool operator==(const TGIFFrameSettings&) const = default;
};

// The part of a frame that is written when frames are stored as differences: the
// rectangle that changed, and in it the pixels that keep the picture shown before.
struct TGIFFrameDelta {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Keep;  // Width * Height, 1: not changed (written transparent)
  bool First = false;         // the first frame, written whole
};

// Full frames in colour: the rate control's budget handed from each frame to the next.
// Consecutive frames of a clip land at similar budgets, so a frame starts its search where
// the frame before ended and mostly needs one pass instead of two. The hand-over follows
// the order of the frames alone, so the file is the same however many frames are reduced
// at once; a frame waits for its predecessor's budget only after its own palette and
// error diffusion, which run alongside the frame before.
struct TGIFBudgetLink {
  std::shared_future<float> Before;  // the frame before's (not valid: start from Tolerance)
  std::promise<float> After;         // this frame's, set once on every path (0: none)
  bool Handed = false;
  // The budget to start from, once the frame before has one; 0: Tolerance.
  float Start() {
    try {
      return Before.valid() ? Before.get() : 0.f;
    } catch (const std::future_error&) {  // the frame before was never reduced
      return 0.f;
    }
  }
  void HandOn(float budget) {
    if (Handed) return;
    Handed = true;
    After.set_value(budget);
  }
};
