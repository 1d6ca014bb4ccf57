#pragma once
// Which look the windows have: the application's own skin (a style sheet, painted buttons
// and bars, its own font), or the desktop's (the user's Qt style, palette, icon theme and
// font, with buttons drawn by that style). Controls ask when they paint; the windows ask
// when they are built and when the look changes.
bool UsesDesktopLook();
void SetUsesDesktopLook(bool on);
