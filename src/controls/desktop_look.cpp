/*
 * Holds one process-wide look flag; changing it repaints nothing by itself.
 */
#include "controls/desktop_look.h"

namespace {
bool gDesktopLook = false;
}  // namespace

bool UsesDesktopLook() { return gDesktopLook; }
void SetUsesDesktopLook(bool on) { gDesktopLook = on; }
