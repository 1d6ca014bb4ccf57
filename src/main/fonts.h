#pragma once
// The fonts of the windows and of the time stamp.
#include <QFont>
#include <QString>

// "Tahoma" where it is installed, otherwise the sans-serif family fontconfig picks.
QString BaseFontFamily();
// The base font of every window: that family at 8 points.
QFont BaseFont();
// The time stamp's font: that family, bold, 11 pixels (8 points on a 96 dpi surface),
// drawn without anti-aliasing so that every text pixel is pure red.
QFont TimeStampFont();
