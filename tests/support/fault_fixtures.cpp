#include "support/fault_fixtures.h"

#include <QDir>
#include <QFile>
#include <future>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <ctime>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "app/atomic_file.h"
#include "support/testenv.h"

TSmallFileSystem::TSmallFileSystem(qint64 bytes, const QString& at) {
  FPath = at.isEmpty() ? NewTestDir(QStringLiteral("smallfs")) : at;
  QDir().mkpath(FPath);
  if (::geteuid() != 0) {
    FWhy = QStringLiteral("A full disk is made with a small tmpfs, which only root can mount; run the tests as root (as CI does).");
    return;
  }
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
  if (::mount("kinoclip-test", QFile::encodeName(FPath).constData(), "tmpfs", 0, options.constData()) != 0) {
    FWhy = QStringLiteral("A small tmpfs could not be mounted on %1: %2.").arg(FPath, QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  FMounted = true;
}

TSmallFileSystem::~TSmallFileSystem() {
  if (FMounted) ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
}

void TSmallFileSystem::Fill() {
  const int fd = ::open(QFile::encodeName(FPath + QStringLiteral("/filler")).constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  char block[4096];
  std::memset(block, 'x', sizeof block);
  for (size_t n = sizeof block; n > 0;) {
    if (::write(fd, block, n) < 0) {
      if (errno != ENOSPC) break;
      n /= 2;  // fill the last page too
    }
  }
  ::close(fd);
}

bool TSmallFileSystem::MakeReadOnly() {
  return FMounted && ::mount(nullptr, QFile::encodeName(FPath).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

std::vector<TNotARegularFile> NotRegularFiles(const QString& linkTarget) {
  const char* const link = "it is a symbolic link, which was left as it is";
  const char* const other = "it is not a regular file, and it was left as it is";
  const QByteArray target = QFile::encodeName(linkTarget);
  return {
      {"link to a user's file", [target](const QByteArray& n) { return ::symlink(target.constData(), n.constData()) == 0; }, link},
      {"FIFO", [](const QByteArray& n) { return ::mkfifo(n.constData(), 0600) == 0; }, other},
      {"link to /dev/zero", [](const QByteArray& n) { return ::symlink("/dev/zero", n.constData()) == 0; }, link},
      {"copy of /dev/zero", [](const QByteArray& n) { return ::mknod(n.constData(), S_IFCHR | 0600, makedev(1, 5)) == 0; }, other, true},
      {"dangling link", [](const QByteArray& n) { return ::symlink("/nonexistent/file", n.constData()) == 0; }, link},
  };
}

std::vector<TNotARegularFile> TakeRootOnly(std::vector<TNotARegularFile>& cases) {
  std::vector<TNotARegularFile> rootOnly;
  for (auto it = cases.begin(); it != cases.end();) {
    if (it->NeedsRoot) {
      rootOnly.push_back(*it);
      it = cases.erase(it);
    } else {
      ++it;
    }
  }
  return rootOnly;
}

bool FinishesWithin(int limitMs, const std::function<void()>& f, const char* what) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([f, done] {
    f();
    done->set_value();
  }).detach();
  if (finished.wait_for(std::chrono::milliseconds(limitMs)) == std::future_status::ready) return true;
  std::fprintf(stderr, "FAILED: %s did not finish within %d ms; the test binary ends here.\n", what, limitMs);
  std::fflush(stderr);
  std::_Exit(1);
}

namespace {
int gSyncError = 0;
int failingSync(int) {
  errno = gSyncError;
  return -1;
}
}  // namespace

TFailingSync::TFailingSync(int error) {
  gSyncError = error;
  TAtomicFile::SetSyncFunctionForTests(failingSync);
}

TFailingSync::~TFailingSync() { TAtomicFile::SetSyncFunctionForTests(nullptr); }

TSkippedSync::TSkippedSync() {
  TAtomicFile::SetSyncFunctionForTests([](int) { return 0; });
}

TSkippedSync::~TSkippedSync() { TAtomicFile::SetSyncFunctionForTests(nullptr); }

TFaultChild::TFaultChild(TMode mode, const QString& path, qint64 bytes) {
  const QStringList args = mode == Write ? QStringList{QStringLiteral("write"), path, QString::number(bytes)}
                                         : QStringList{QStringLiteral("lock"), path};
  FProcess.start(QStringLiteral(KC_BINARY_DIR "/tests/kc_fault_child"), args);
  if (!FProcess.waitForStarted(30000)) {
    FWhy = QStringLiteral("kc_fault_child did not start: %1").arg(FProcess.errorString());
    return;
  }
  // Waits for its line, not for a time: a child that ends or hangs fails the wait.
  while (!FProcess.canReadLine())
    if (!FProcess.waitForReadyRead(120000)) break;
  FReady = FProcess.readLine().trimmed() == "ready";
  if (!FReady) FWhy = QStringLiteral("kc_fault_child failed: %1").arg(QString::fromLocal8Bit(FProcess.readAllStandardError()));
}

TFaultChild::~TFaultChild() { Kill(); }

void TFaultChild::Kill() {
  if (FProcess.state() == QProcess::NotRunning) return;
  ::kill(pid_t(FProcess.processId()), SIGKILL);
  FProcess.waitForFinished(60000);
}

bool SetFileAge(const QString& path, int secondsAgo) {
  const timespec t{std::time(nullptr) - secondsAgo, 0};
  const timespec times[2] = {t, t};
  return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
