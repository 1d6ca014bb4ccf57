#pragma once
// Image file encoders used by the frame export, the contact sheet and the wallpaper.
// Each encodes one frame into memory and throws KcError with a one-sentence reason
// when the codec refuses; writing the bytes to disk is WriteFileData's job.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <array>
#include <cstdint>

// JPEG through libjpeg-turbo: baseline, colour, quality 1..100, the codec's other defaults.
QByteArray EncodeJpeg(const QImage& frame, int quality);
// Uncompressed BMP in the frame's own pixel format: 24 bits per pixel for RGB888 frames,
// 32 bits for RGB32/ARGB32 frames; other formats are written at 24 bits.
QByteArray EncodeBmp(const QImage& frame);
// Uncompressed 24-bit BMP, whatever the frame's format.
QByteArray EncodeBmp24(const QImage& frame);
// Single-image GIF89a: 236 colours computed from the frame plus the 20 static system
// colours, each pixel mapped to its nearest palette entry (no dithering).
QByteArray EncodeGif(const QImage& frame);
// PNG: RGB, 8 bits per channel, through png_writer (the alpha of 32-bit frames is dropped).
QByteArray EncodePng(const QImage& frame);

// The 20 static colours of the system palette, as 0xRRGGBB; the first ten open the GIF
// palette and the last ten close it.
const std::array<uint32_t, 20>& StaticSystemColors();

// Writes data to path through TAtomicFile, replacing an existing file (a link at the name
// is replaced, never followed). Throws KcError naming the file and the system's reason;
// the earlier file of that name then stays as it was.
void WriteFileData(const QString& path, const QByteArray& data);
