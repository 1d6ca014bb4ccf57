#include "controls/VLDrawMath.h"

// Runs column by column; w=40, W=100 gives x = 0, 40, 80, 120.
QList<QPoint> VLTileOrigins(int w, int h, int W, int H) {
  QList<QPoint> r;
  if (w <= 0 || h <= 0) return r;
  for (int x = 0; x < w + W; x += w)
    for (int y = 0; y < h + H; y += h) r.append(QPoint(x, y));
  return r;
}
