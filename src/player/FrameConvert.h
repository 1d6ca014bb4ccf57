#pragma once
// Turning a decoded video frame into the player's picture: full size, 24-bit RGB, display
// rotation applied. The player and the tools that check it against a full decode share it,
// so that the same frame always gives the same pixels.
#include <QImage>
#include <QSize>

#include "app/AVLib.h"

// A scaler to 24-bit RGB and the colour settings it was made for.
struct TScaler {
  SwsContext* Sws = nullptr;
  int Space = -1, Range = -1;
  void Free();
};

// The frame as a picture (rotation: clockwise degrees, a multiple of 90) and the size at
// which it is to appear (sample aspect ratio honoured). False when it cannot be converted.
bool ConvertVideoFrame(const AVFrame* f, int rotation, QImage& out, QSize& display, TScaler& sc);

// The display rotation a stream asks for (clockwise degrees: 0, 90, 180 or 270).
int StreamRotation(const AVStream* vs);
