#pragma once
// The frame editor's arithmetic: window size, the crop start rectangle, the rubber band
// resizing rules, rounding and the percent menu.
#include <QSize>
#include <QString>

#include "editor/FloatRect.h"

// Nearest integer, a value exactly halfway going to the even neighbour.
int NearestInt(double v);

// Client size of the editor for a frame on a desktop: frame + (260, 100), at least 650 x 480,
// at most the desktop less 80 in each direction.
QSize EditorWindowSize(QSize frame, QSize desktop);

// The view offset along one axis: (view - picture) div 2, truncating toward zero.
inline int ViewOffset(int view, int picture) { return (view - picture) / 2; }

// The crop rubber band's start: the middle half of the picture's width and height.
TFloatRect CropStartRect(QSize view, QSize picture);
// The resize rubber band's start: exactly over the picture.
TFloatRect ResizeStartRect(QSize view, QSize picture);

// The resizing rules of the crop and resize rubber bands: Ctrl resizes symmetrically about
// the old centre, Shift keeps the old proportions, and with keepInside (the crop) the
// rectangle stays inside the picture rectangle (ox, oy, ox + pw, oy + ph).
void RubberbandResizingRule(const TFloatRect& O, TFloatRect& N, TRBDragState state, bool ctrl, bool shift,
                            bool keepInside, int ox, int oy, int pw, int ph);

// The percent menu: the caption without "%" and spaces; -1 when that is empty, 100 when it
// is not a number.
int PercentFromCaption(const QString& caption);
// The picture size after a percent resize: size * P div 100.
QSize PercentSize(QSize picture, int percent);

// The read-out of a rubber band: "X: %d, Y: %d   Size: %d X %d" and its parts; x, y are
// already in the coordinates to show.
QString RubberbandInfoText(int x, int y, int w, int h, bool showPos, bool showSize);
