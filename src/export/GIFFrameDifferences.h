#pragma once
// Frame differences: which pixels of a frame changed visibly since the picture shown before.
#include <QImage>

#include "export/GIFFrame.h"

// Which pixels of frame (RGBA8888, the animation's size) differ visibly from reference,
// the source colours last written at each pixel; reference takes the changed ones. Pixels
// change in blocks of 4 x 4, when keeping the block's old colours would lose more than
// threshold in the similarity measure (see TVLGIF::ChangeThreshold); up to gapBlocks
// unchanged blocks between two changed ones in a row of blocks are taken as changed too
// (see TVLGIF::GapBlocks).
TGIFFrameDelta GIFFrameDelta(const QImage& frame, QImage& reference, float threshold, int gapBlocks);
