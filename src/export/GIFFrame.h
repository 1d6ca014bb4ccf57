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

// Full frames in colour: the rate control's result handed from each frame to the next.
// Consecutive frames of a clip land at similar budgets, so a frame like the one before
// starts its search where that one ended and mostly needs one pass instead of two.
struct TGIFBudgetHint {
  float Budget = 0;  // where a similar frame should start its search (0: none)
  double Plain = 0;  // the SSIM of the frame's remapped pixels alone, which tells how alike the next frame is
};

// The hand-over follows the order of the frames alone, so the file is the same however
// many frames are reduced at once; a frame waits for its predecessor's hint only after its
// own palette and error diffusion, which run alongside the frame before.
struct TGIFBudgetLink {
  std::shared_future<TGIFBudgetHint> Before;  // the frame before's (not valid: none)
  std::promise<TGIFBudgetHint> After;         // this frame's, set once on every path
  bool Handed = false;
  // The frame before's hint, once it has one.
  TGIFBudgetHint Start() {
    try {
      return Before.valid() ? Before.get() : TGIFBudgetHint{};
    } catch (const std::future_error&) {  // the frame before was never reduced
      return {};
    }
  }
  void HandOn(const TGIFBudgetHint& hint) {
    if (Handed) return;
    Handed = true;
    After.set_value(hint);
  }
};
