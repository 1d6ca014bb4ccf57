#pragma once
// Moved: image/frame_codecs.h is the image encoders. This header only forwards there for the
// files that still include the old name; include the new one in new code.
#include "image/frame_codecs.h"
