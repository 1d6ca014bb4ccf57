#pragma once
// Moved: controls/digits_only.h is the digits-only key filter. This header only forwards there for the
// files that still include the old name; include the new one in new code.
#include "controls/digits_only.h"
