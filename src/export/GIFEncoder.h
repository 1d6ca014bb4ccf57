#pragma once
// The GIF stream of the animation, written with giflib, and the bytes its parts take.
#include <QtGlobal>
#include <cstdint>

#include "export/GIFFrame.h"

// The bytes a reduced frame takes in the GIF stream: graphic control extension, image
// descriptor, local colour table, code size and data sub-blocks with their terminator.
qint64 GIFFrameBytes(const TGIFFrame& f);
// The bytes of the stream around the frames: header, screen descriptor, the looping
// extension for this loop count (when one is written) and the trailer.
qint64 GIFStreamBytes(int32_t loops);

// The NETSCAPE2.0 repeat count for a loop count, or -1 when no looping extension is written.
int GIFRepeatCount(int32_t loops);

namespace gif_detail {

// Compresses the frame's pixels with giflib on its own, so frames can be compressed at the
// same time; keeps the data sub-blocks (each with its length byte) for the stream.
void CompressGIFFrame(TGIFFrame& f);

}  // namespace gif_detail
