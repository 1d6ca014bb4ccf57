// The general error handler of the windowed application and its termination signals.
#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "app/errors.h"
#include "desktop/message_box.h"
#include "startup/KcApplication.h"

bool TKcApplication::notify(QObject* receiver, QEvent* event) {
  // An error raised inside a command and not handled there ends that command; its
  // text is shown and the application keeps running.
  try {
    return QApplication::notify(receiver, event);
  } catch (const KcError& e) {
    ErrorBox(nullptr, e.Text, QStringLiteral("Error"));
  } catch (const std::exception& e) {
    ErrorBox(nullptr, QString::fromLocal8Bit(e.what()), QStringLiteral("Error"));
  }
  return false;
}

namespace {
int gSignalPipe[2] = {-1, -1};
void onTerminate(int) {
  const char c = 1;
  [[maybe_unused]] const auto n = ::write(gSignalPipe[1], &c, 1);
}
}  // namespace

void InstallTerminationHandler() {
  // SIGTERM (the session ending) and SIGINT close the windows as the user would, so the
  // settings are written as at any orderly end.
  if (gSignalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char c;
    [[maybe_unused]] const auto n = ::read(gSignalPipe[0], &c, 1);
    QApplication::closeAllWindows();
    QApplication::quit();
  });
  struct sigaction sa {};
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
