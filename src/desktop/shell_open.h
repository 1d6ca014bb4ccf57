#pragma once
// Opening documents and web addresses with the desktop's own programs.
#include <QString>
#include <functional>

class QWidget;

// Each step gets the target and reports whether it started something.
struct TShellOpenSteps {
  std::function<bool(const QString&)> Desktop;  // QDesktopServices
  std::function<bool(const QString&)> XdgOpen;  // xdg-open TARGET
  std::function<bool(const QString&)> Browser;  // the default browser
};
TShellOpenSteps DefaultShellOpenSteps();
void SetShellOpenSteps(TShellOpenSteps steps);  // tests inject theirs
void ShellOpen(QWidget* owner, const QString& target);

