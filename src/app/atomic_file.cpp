#include "app/atomic_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TAtomicFile::TSyncFunction gSync = nullptr;

int syncFile(int fd) { return gSync ? gSync(fd) : ::fsync(fd); }

// The folder part of a path ("." when there is none, "/" for the root).
QByteArray folderOf(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0) return QByteArrayLiteral(".");
  if (slash == 0) return QByteArrayLiteral("/");
  return path.left(slash);
}

QByteArray baseOf(const QByteArray& path) { return path.mid(path.lastIndexOf('/') + 1); }

const char kNewMark[] = ".new-";
constexpr int kRandomLength = 8;

bool isRandomSymbol(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes name in the open folder dirFd when it is an abandoned file (RemoveAbandonedFile).
bool removeAbandonedAt(int dirFd, const char* name, int graceSeconds) {
  struct stat before;
  if (::fstatat(dirFd, name, &before, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISREG(before.st_mode) || before.st_uid != ::geteuid()) return false;
  // Written to recently: a writer may still be at work, whether it locks or not.
  if (std::time(nullptr) - before.st_mtime < graceSeconds) return false;
  // Opened only to test its lock; O_NONBLOCK and O_NOFOLLOW so that nothing put in its
  // place since can block or redirect us. A file without read permission is tried for writing.
  int fd = ::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(dirFd, name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && sameFile(st, before)) {
    // A held lock is a running writer. Where the file system has no flock at all, the age
    // alone decides.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR);
    struct stat now;
    if (!locked && ::fstatat(dirFd, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(now, before) &&
        std::time(nullptr) - now.st_mtime >= graceSeconds)
      removed = ::unlinkat(dirFd, name, 0) == 0;
  }
  ::close(fd);
  return removed;
}

int removeLeftoversIn(const QByteArray& folder, int graceSeconds) {
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (dirFd < 0) return 0;
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return 0;
  }
  // The names first, then the removals: a folder is not changed while it is being read.
  QList<QByteArray> candidates;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN) continue;
    const QByteArray name(e->d_name);
    if (IsAtomicFileLeftoverName(name)) candidates << name;
  }
  int removed = 0;
  for (const QByteArray& name : candidates) removed += removeAbandonedAt(dirFd, name.constData(), graceSeconds) ? 1 : 0;
  ::closedir(dir);
  return removed;
}

// The folders swept in this run: each output folder once, at the first file written there.
void sweepFolderOnce(const QByteArray& folder) {
  static std::mutex lock;
  static QSet<QByteArray> swept;
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (swept.contains(folder)) return;
    swept.insert(folder);
  }
  removeLeftoversIn(folder, kLeftoverGraceSeconds);
}

}  // namespace

bool IsAtomicFileLeftoverName(const QByteArray& name) {
  const qsizetype markAt = name.size() - kRandomLength - qsizetype(sizeof kNewMark - 1);
  if (markAt < 2 || name[0] != '.' || name.mid(markAt, sizeof kNewMark - 1) != kNewMark) return false;
  for (qsizetype i = name.size() - kRandomLength; i < name.size(); ++i)
    if (!isRandomSymbol(name[i])) return false;
  return true;
}

bool RemoveAbandonedFile(const QString& path, int graceSeconds) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty() || name.endsWith('/')) return false;
  const QByteArray folder = folderOf(name);
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (dirFd < 0) return false;
  const bool removed = removeAbandonedAt(dirFd, baseOf(name).constData(), graceSeconds);
  ::close(dirFd);
  return removed;
}

int RemoveAbandonedLeftovers(const QString& folder, int graceSeconds) {
  return removeLeftoversIn(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder), graceSeconds);
}

TAtomicFile::TAtomicFile(const QByteArray& path, TOther other, mode_t mode) : FPath(path), FOther(other), FMode(mode) {}

TAtomicFile::TAtomicFile(const QString& path, TOther other, mode_t mode)
    : TAtomicFile(QFile::encodeName(path), other, mode) {}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::SetSyncFunctionForTests(TSyncFunction sync) { gSync = sync; }

bool TAtomicFile::failWith(int error, const char* what) {
  if (FError == 0) {
    FError = error ? error : EIO;
    if (what) FWhat = QCoreApplication::translate("TAtomicFile", what);
  }
  Discard();
  return false;
}

void TAtomicFile::Fail(int error) { failWith(error); }

void TAtomicFile::Discard() {
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
  if (!FTempPath.isEmpty() && !FCommitted) ::unlink(FTempPath.constData());
  FTempPath.clear();
}

bool TAtomicFile::Open() {
  if (FFd >= 0 || FError) return FFd >= 0;
  FCommitted = false;
  FWritten = 0;
  FOpenFailed = true;  // until the new file exists, a failure is one of creating it
  if (FPath.isEmpty() || FPath.endsWith('/')) return failWith(ENOENT);
  if (FPath.contains('\0')) return failWith(EINVAL);

  mode_t keepMode = 0;
  bool replacing = false;
  struct stat st;
  if (::lstat(FPath.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return failWith(EISDIR, QT_TRANSLATE_NOOP("TAtomicFile", "a folder of that name exists"));
    if (!S_ISREG(st.st_mode) && FOther == TOther::LeaveAlone)
      return failWith(EEXIST, S_ISLNK(st.st_mode) ? QT_TRANSLATE_NOOP("TAtomicFile", "it is a symbolic link, which was left as it is")
                                                  : QT_TRANSLATE_NOOP("TAtomicFile", "it is not a regular file, and it was left as it is"));
    if (S_ISREG(st.st_mode)) {
      replacing = true;
      keepMode = st.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return failWith(errno);
  }

  const QByteArray folder = folderOf(FPath);
  sweepFolderOnce(folder);
  QByteArray stem = baseOf(FPath).left(200);
  static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = (folder == "/" ? QByteArray("/") : folder + '/') + '.' + stem + kNewMark;
    for (int i = 0; i < kRandomLength; ++i) name += kSymbols[QRandomGenerator::global()->bounded(int(sizeof kSymbols - 1))];
    bool retry = false;
    if (createNewFile(name, keepMode, replacing, &retry)) return true;
    if (!retry) return false;
  }
  return failWith(EEXIST);
}

bool TAtomicFile::createNewFile(const QByteArray& name, mode_t keepMode, bool replacing, bool* retry) {
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FMode);
  if (fd < 0) {
    const int e = errno;
    *retry = e == EEXIST;
    return *retry ? false : failWith(e);
  }
  // The lock tells a sweep of leftovers (ours or another instance's) that this file is
  // being written. Should a sweep have taken the file in the moment before the lock, it
  // is gone from the folder (or its lock is held while it goes): another name is tried.
  // A file system without flock writes without the lock; the age guard covers it.
  struct stat st;
  const bool lockedByOther = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  const bool removed = ::fstat(fd, &st) == 0 && st.st_nlink == 0;
  if (lockedByOther || removed) {
    if (!removed) ::unlink(name.constData());
    ::close(fd);
    *retry = true;
    return false;
  }
  FFd = fd;
  FTempPath = name;
  // The replaced file's permissions go on to the new one (best effort, as they are
  // only a courtesy; the content is what must not be lost).
  if (replacing) (void)::fchmod(fd, keepMode);
  FOpenFailed = false;
  return true;
}

bool TAtomicFile::Write(const void* data, qint64 size) {
  if (FError) return false;
  if (FFd < 0) return failWith(EBADF);
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(FFd, p, size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failWith(errno);
    }
    if (n == 0) return failWith(ENOSPC);
    p += n;
    size -= n;
    FWritten += n;
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (FError) return false;
  if (FFd < 0) return failWith(EBADF);
  if (syncFile(FFd) != 0) return failWith(errno);
  // A second descriptor keeps the lock (it belongs to the open file, not the descriptor)
  // until the file has its name, so that no sweep takes it between the close and the rename.
  const int lockFd = ::fcntl(FFd, F_DUPFD_CLOEXEC, 0);
  const auto releaseLock = [lockFd] {
    if (lockFd >= 0) ::close(lockFd);
  };
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) {
    const int e = errno;
    releaseLock();
    return failWith(e);
  }
  if (FOther == TOther::LeaveAlone) {
    // Something may have taken the name while the file was written.
    struct stat st;
    if (::lstat(FPath.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
      releaseLock();
      return failWith(EEXIST, S_ISLNK(st.st_mode) ? QT_TRANSLATE_NOOP("TAtomicFile", "it is a symbolic link, which was left as it is")
                                                  : QT_TRANSLATE_NOOP("TAtomicFile", "it is not a regular file, and it was left as it is"));
    }
  }
  if (::rename(FTempPath.constData(), FPath.constData()) != 0) {
    const int e = errno;
    releaseLock();
    return failWith(e);
  }
  releaseLock();
  // The folder is not flushed after the rename: were the rename lost in a crash, the old
  // file would still be there whole, so nothing can be lost, and a run of many files
  // (numbered frames) does not pay for a second flush each.
  FCommitted = true;
  FTempPath.clear();
  return true;
}

QString TAtomicFile::ErrorString() const {
  if (!FError) return QString();
  if (!FWhat.isEmpty()) return FWhat;
  return QString::fromLocal8Bit(std::strerror(FError));
}

QString TAtomicFile::FileName() const { return QFile::decodeName(FPath); }

QString TAtomicFile::ErrorSentence() const {
  if (!FError) return QString();
  return (FOpenFailed ? QCoreApplication::translate("TAtomicFile", "Cannot create the file %1: %2.") : QCoreApplication::translate("TAtomicFile", "Cannot write the file %1: %2."))
      .arg(FileName(), ErrorString());
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error, TAtomicFile::TOther other,
                         mode_t mode) {
  TAtomicFile file(path, other, mode);
  if (file.Open() && file.Write(data) && file.Commit()) return true;
  if (error) *error = file.ErrorSentence();
  return false;
}

TReadResult ReadRegularFile(const QString& path, qint64 maxSize, QByteArray* data, int* error) {
  data->clear();
  const auto failed = [error](int e) {
    if (error) *error = e;
    return TReadResult::Failed;
  };
  const QByteArray name = QFile::encodeName(path);
  struct stat before;
  if (::lstat(name.constData(), &before) != 0) return errno == ENOENT || errno == ENOTDIR ? TReadResult::Missing : failed(errno);
  if (!S_ISREG(before.st_mode)) return TReadResult::NotRegular;
  if (before.st_size > maxSize) return TReadResult::TooLarge;
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? TReadResult::NotRegular : failed(errno);
  TReadResult result = TReadResult::Read;
  struct stat st;
  // The same regular file as the one looked at, not something put in its place since.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !sameFile(st, before)) {
    result = TReadResult::NotRegular;
  } else {
    data->resize(maxSize + 1);
    qsizetype got = 0;
    while (got < data->size()) {
      const ssize_t n = ::read(fd, data->data() + got, size_t(data->size() - got));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) result = failed(errno);
      if (n <= 0) break;
      got += n;
    }
    if (result == TReadResult::Read && got > maxSize) result = TReadResult::TooLarge;  // it grew meanwhile
    data->resize(result == TReadResult::Read ? got : 0);
  }
  ::close(fd);
  return result;
}
