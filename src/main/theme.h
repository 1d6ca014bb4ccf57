#pragma once
// The application's look: the "kcp" style sheet and the base font, and the local help page.
#include <QString>

class QApplication;
class QStyle;

// The theme's name in the resources.
constexpr const char* kThemeName = "kcp";
// The "kcp" style sheet text from the resources.
QString ThemeStyleSheet();
// Gives the whole application its look. The "kcp" theme: the Fusion style, the style sheet
// and the base font (Tahoma 8 pt or the nearest sans-serif). The desktop's look: none of
// these, but the Qt style the user started with (-style, QT_STYLE_OVERRIDE, the platform
// theme's), the platform's palette and font, and the style's buttons with theme icons
// (UsesDesktopLook). Either can follow the other while the windows are open; the main
// window then rearranges itself (TFormMain::ApplyLook).
void InstallTheme(QApplication& app, bool desktopLook = false);
// The Qt style the application had when InstallTheme was first called: the desktop look's.
QStyle* DesktopStyle();
// The resource path of the help page shipped with the application.
QString HelpPageResource();
// Writes the shipped help page into folder (ending with "/") as "help.html" and returns
// its path; empty when it cannot be written.
QString WriteHelpPage(const QString& folder);
