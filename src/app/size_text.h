#pragma once
// A file's size as the GIF windows show it.
#include <QString>

// "N KB" (whole kilobytes, the fraction dropped) below 1 MB, else megabytes with two
// decimals in the user's locale and " MB".
QString GIFSizeText(qint64 bytes);
