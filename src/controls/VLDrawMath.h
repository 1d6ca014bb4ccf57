#pragma once
// Arithmetic of the picture panel, without widgets.
#include <QList>
#include <QPoint>

// Origins at which a w x h picture is drawn to tile a W x H area: x = 0, w, 2w, ...
// while x < w + W, and for each x the same in y. Empty for a zero-sized picture.
QList<QPoint> VLTileOrigins(int w, int h, int W, int H);
