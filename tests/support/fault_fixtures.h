#pragma once
// Faults made real for tests: a small file system that fills up, and a time limit for
// calls that could hang.
#include <QString>
#include <functional>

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

 private:
  QString FPath;
  QString FWhy;
  bool FMounted = false;
};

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
