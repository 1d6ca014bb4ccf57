/*
 * Opens a target by trying up to three steps in turn and stopping at the first that reports
 * success. The steps sit in one shared table, built from the defaults on first use and replaceable
 * as a whole.
 */
#include "desktop/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Looking the program up first lets a missing one return false, so that the next step is tried.
bool startDetached(const QString& program, const QString& arg) {
  // An argument list, never a shell: the target cannot change what is run.
  return !QStandardPaths::findExecutable(program).isEmpty() && QProcess::startDetached(program, {arg});
}
TShellOpenSteps& shellSteps() {
  static TShellOpenSteps s = DefaultShellOpenSteps();
  return s;
}
}  // namespace

TShellOpenSteps DefaultShellOpenSteps() {
  TShellOpenSteps s;
  s.Desktop = [](const QString& target) {
    // An absolute path becomes a file URL; other text is read as a user would type it.
    const QUrl url = QFileInfo(target).isAbsolute() ? QUrl::fromLocalFile(target) : QUrl::fromUserInput(target);
    return url.isValid() && QDesktopServices::openUrl(url);
  };
  s.XdgOpen = [](const QString& target) { return startDetached(QStringLiteral("xdg-open"), target); };
  s.Browser = [](const QString& target) {
    return startDetached(QStringLiteral("x-www-browser"), target) || startDetached(QStringLiteral("sensible-browser"), target);
  };
  return s;
}

void SetShellOpenSteps(TShellOpenSteps steps) { shellSteps() = std::move(steps); }

void ShellOpen(QWidget*, const QString& target) {
  const TShellOpenSteps& s = shellSteps();
  if (s.Desktop && s.Desktop(target)) return;
  if (s.XdgOpen && s.XdgOpen(target)) return;
  if (s.Browser) s.Browser(target);  // nothing is reported when all three fail
}

