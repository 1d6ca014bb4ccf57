#pragma once
// Tells the running desktop which picture file is its wallpaper, through the desktop's own
// command-line tools, each run as an argument list (never through a shell): gsettings
// (GNOME, Cinnamon, MATE and their relatives), the Plasma shell's scripting interface over
// dbus-send (KDE), xfconf-query (XFCE) and feh (any other X11 desktop).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

enum : int { wsTile = 0, wsCenter = 1, wsStretch = 2 };

enum class TDesktopKind { Gnome, Cinnamon, Mate, Plasma, Xfce, Other };

// The desktop named by XDG_CURRENT_DESKTOP (a colon-separated list; the first known entry wins).
TDesktopKind DesktopKindOf(const QString& xdgCurrentDesktop);

// Runs program with args (never through a shell) and waits for it; returns its exit code
// (-1 when it could not start) and, when output is given, what it printed.
using TCommandRunner = std::function<int(const QString& program, const QStringList& args, QByteArray* output)>;
TCommandRunner DefaultCommandRunner();
// Tests inject their own runner; an empty one restores the default.
void SetWallpaperCommandRunner(TCommandRunner runner);

// Makes the BMP file at path (absolute) the wallpaper in the given style (wsTile,
// wsCenter, wsStretch) on the desktop named by XDG_CURRENT_DESKTOP: with the desktop's
// own tool, and with feh when that tool is missing or fails (or the desktop has none).
// Returns false when no way worked (a tool that did not start or reported failure).
// What the desktop makes of a value it took is not examined.
bool SetDesktopWallpaper(const QString& path, int nStyle);
// The same for a given desktop.
bool SetDesktopWallpaperOn(TDesktopKind desktop, const QString& path, int nStyle);
