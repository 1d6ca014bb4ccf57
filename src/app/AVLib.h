#pragma once
// Moved: desktop/AVLib.h is the media-library loader. This header only forwards there for the
// files that still include the old name; include the new one in new code.
#include "desktop/AVLib.h"
