#pragma once
// The application's look: the "kcp" style sheet and the base font, and the local help page.
#include <QString>

class QApplication;

// The theme's name in the resources.
constexpr const char* kThemeName = "kcp";
// The "kcp" style sheet text from the resources.
QString ThemeStyleSheet();
// Gives the whole application the "kcp" theme and the base font (Tahoma 8 pt or the
// nearest sans-serif).
void InstallTheme(QApplication& app);
// The resource path of the help page shipped with the application.
QString HelpPageResource();
// Writes the shipped help page into folder (ending with "/") as "help.html" and returns
// its path; empty when it cannot be written.
QString WriteHelpPage(const QString& folder);
