#pragma once
// Reducing one frame of the animation to indexed colour, and what the colour reduction
// shares with the rate control and the frame differences: the frame as R, G, B, A bytes
// and the weights of colour errors.
#include <QImage>
#include <vector>

#include "export/GIFFrame.h"

// Reduces one Frame image (any of Qt's RGB formats) with the given settings:
// stretched nearest-neighbour to Width x Height when its size differs, then colour
// (adaptive palette, Floyd-Steinberg) or grey (the 256-shade ramp, nearest entry).
// With a delta, only its rectangle is reduced and its kept pixels become transparent.
// With a link (full frames), the rate control starts from the budget of the frame before,
// and this frame's is handed on.
TGIFFrame ReduceGIFFrame(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameDelta* delta = nullptr, TGIFBudgetLink* link = nullptr);

// Frame differences: the frame reduced as its delta (over the picture before) or whole
// (with the settings of full frames, 'whole'), whichever takes fewer bytes; either way it is
// not disposed of. The first frame is always whole, so that a file with frame differences is
// never larger than the same frames without them. Frames whose changed rectangle is at most
// an eighth of the frame are not tried whole.
TGIFFrame ReduceGIFFrameOrDelta(const QImage& frame, const TGIFFrameSettings& s, const TGIFFrameSettings& whole, const TGIFFrameDelta& delta);

namespace gif_detail {

// The frame as R, G, B, A bytes, alpha always 255 (a GIF frame of ours is opaque).
QImage OpaqueRGBA(const QImage& img);

// The weight of a colour error in one channel of a pixel, after the structural similarity
// of 8 x 8 windows that viewers and measures compare pictures by: an error in a channel
// near 0 changes that channel's local mean by a large share (the luminance term), and
// any error adds variance that counts against the window's own variance (the structure
// term; 58 is that term's stabilising constant for 8-bit values).
constexpr float kStructureC = 58.f;
constexpr float kDarkC = 4.f;
inline float MeanWeight(float v) { return 1.f / (2.f * v * v + kDarkC); }

// The weight of an error in each channel of each pixel (R, G, B floats per pixel), from
// the mean and the variance of that channel in the 7 x 7 square around the pixel (clipped
// at the edges): the mean weight of the local mean plus the structure weight, where the
// local variance masks errors in detail.
std::vector<float> ErrorWeights(const QImage& rgba);

}  // namespace gif_detail
