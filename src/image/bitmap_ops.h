#pragma once
// Pixel operations on frames of 24-bit RGB888 or 32-bit RGB32/ARGB32: blending one picture
// onto another and stretching without averaging.
#include <QImage>
#include <cstdint>

// The formats these operations read and write in place: RGB888, RGB32 and ARGB32; any other
// is converted to RGB32 first.
bool IsDirectPixelFormat(QImage::Format f);

// Blends S onto D at (X, Y): new = (A*p + (255-A)*q) div 256 per channel; source pixels
// equal to transparent (as 0xRRGGBB, 0 = none) are skipped; parts outside D are dropped.
void BlendBitmap(const QImage& S, QImage& D, int X, int Y, int alpha, uint32_t transparent);
// Nearest-neighbour: rows and columns are dropped or repeated, nothing is averaged.
QImage StretchNearest(const QImage& src, int w, int h);
// B becomes W x H in the display's 32-bit format, stretched nearest-neighbour.
void StretchBitmap(QImage& B, int W, int H);
