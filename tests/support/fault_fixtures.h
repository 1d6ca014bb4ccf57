#pragma once
// Faults made real for tests: a small file system that fills up or turns read-only, a
// time limit for calls that could hang, and another process cut short in its write.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <functional>
#include <vector>

// A tmpfs of the given size mounted on a new folder below TestHome() for the life of the
// object, so that "No space left on device" comes from the kernel. Mounting needs root
// (as in CI); otherwise Mounted() is false and Why() says so, for GTEST_SKIP.
class TSmallFileSystem {
 public:
  explicit TSmallFileSystem(qint64 bytes, const QString& at = QString());
  ~TSmallFileSystem();
  TSmallFileSystem(const TSmallFileSystem&) = delete;
  TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;

  bool Mounted() const { return FMounted; }
  QString Why() const { return FWhy; }
  QString Path() const { return FPath; }
  // Writes a file "filler" until the file system has no byte left.
  void Fill();
  // Mounts it again read-only: every write in it then fails with "Read-only file system".
  bool MakeReadOnly();

 private:
  QString FPath;
  QString FWhy;
  bool FMounted = false;
};

// What can stand at a file's name instead of the regular file that a reader or writer
// expects: a link to a user's file (linkTarget), a FIFO, a link to /dev/zero, a copy of
// /dev/zero (a device, which only root can make) and a dangling link. Make returns false
// when it cannot be made here; Reason is what a writer that leaves it alone says of it.
struct TNotARegularFile {
  const char* What;
  std::function<bool(const QByteArray& name)> Make;
  const char* Reason;
  bool NeedsRoot = false;  // only root can make it (a device node)
};
std::vector<TNotARegularFile> NotRegularFiles(const QString& linkTarget);
// Moves the cases only root can make out of cases, for a test of their own that skips with
// the reason where they cannot be made (so a skip never hides the cases that ran).
std::vector<TNotARegularFile> TakeRootOnly(std::vector<TNotARegularFile>& cases);

// Runs f on a thread of its own; true when it returned within limitMs. When it did not,
// the test binary ends at once (with the failure printed) rather than hang the suite.
bool FinishesWithin(int limitMs, const std::function<void()>& f, const char* what);

// The flush to the disk of every TAtomicFile fails with error while the object lives.
class TFailingSync {
 public:
  explicit TFailingSync(int error);
  ~TFailingSync();
};

// The flush to the disk of every TAtomicFile is skipped while the object lives, for tests
// that write thousands of files and check only their names or contents.
class TSkippedSync {
 public:
  TSkippedSync();
  ~TSkippedSync();
};

// Another process of ours (tests/support/fault_child.cpp), standing for a second instance
// or a run that is about to crash: Write writes bytes into path through TAtomicFile and
// stops before the commit; Lock holds the lock (flock) of path. Either waits in that state
// until Kill() (SIGKILL, as a crash) or the end of the object. Tests that use it depend
// on the target kc_fault_child.
class TFaultChild {
 public:
  enum TMode { Write, Lock };
  TFaultChild(TMode mode, const QString& path, qint64 bytes = 0);
  ~TFaultChild();
  TFaultChild(const TFaultChild&) = delete;
  TFaultChild& operator=(const TFaultChild&) = delete;

  bool Ready() const { return FReady; }  // in its state; otherwise Why() says what went wrong
  QString Why() const { return FWhy; }
  void Kill();

 private:
  QProcess FProcess;
  bool FReady = false;
  QString FWhy;
};

// Sets a file's modification time to secondsAgo before now (a leftover of an earlier run).
bool SetFileAge(const QString& path, int secondsAgo);
