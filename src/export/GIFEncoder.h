#pragma once
// The GIF stream of the animation, written with giflib.

struct TGIFFrame;

namespace gif_detail {

// Compresses the frame's pixels with giflib on its own, so frames can be compressed at the
// same time; keeps the data sub-blocks (each with its length byte) for the stream.
void CompressGIFFrame(TGIFFrame& f);

}  // namespace gif_detail
