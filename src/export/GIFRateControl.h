#pragma once
// The rate control of the colour reduction: the LZW-aware pass with a budget chosen per
// frame, and the SSIM it is steered by.
#include <QImage>
#include <cstdint>

#include "export/GIFFrame.h"

// The mean SSIM of two pictures of the same size over the R, G and B planes, 8 x 8
// windows 4 pixels apart (as ffmpeg's ssim filter measures it).
double GIFPictureSSIM(const QImage& a, const QImage& b);

namespace gif_detail {

// The LZW-aware pass with a budget per frame (rate control): the largest budget found in
// at most three passes whose result keeps the frame's SSIM within 'margin' of
// Floyd-Steinberg's alone. The first pass takes the budget b0. Until a budget too large
// is known, the next one follows from the loss of SSIM, which grows about in proportion
// to the budget; once one is known on each side, from the line between the two. The
// Floyd-Steinberg pixels stay when no pass keeps the SSIM.
// keep (or null): pixels left transparent, which take the entry trans.
// before: the frame before's result; when the remapped pixels of the two frames are about
// as close to their sources (a frame of the same scene), the first pass takes its budget
// instead of b0. Returns this frame's result for the next frame: the budget kept when a
// pass landed close below the bound, else the one that would have been tried next.
TGIFBudgetHint LzwAwarePass(const QImage& rgba, float b0, float margin, const uint8_t* keep, int trans, TGIFFrame& f, const TGIFBudgetHint& before = {});

}  // namespace gif_detail
