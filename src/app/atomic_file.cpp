#include "app/atomic_file.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

}  // namespace

TAtomicFile::TAtomicFile(const QByteArray& path, TOther other, mode_t mode) : FPath(path), FOther(other), FMode(mode) {}

TAtomicFile::TAtomicFile(const QString& path, TOther other, mode_t mode)
    : TAtomicFile(QFile::encodeName(path), other, mode) {}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::SetSyncFunctionForTests(TSyncFunction sync) { gSync = sync; }

bool TAtomicFile::failWith(int error, const char* what) {
  if (FError == 0) {
    FError = error ? error : EIO;
    if (what) FWhat = QString::fromUtf8(what);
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
    if (S_ISDIR(st.st_mode)) return failWith(EISDIR, "a folder of that name exists");
    if (!S_ISREG(st.st_mode) && FOther == TOther::LeaveAlone)
      return failWith(EEXIST, S_ISLNK(st.st_mode) ? "it is a symbolic link, which was left as it is"
                                                  : "it is not a regular file, and it was left as it is");
    if (S_ISREG(st.st_mode)) {
      replacing = true;
      keepMode = st.st_mode & 07777;
    }
  } else if (errno != ENOENT) {
    return failWith(errno);
  }

  const QByteArray folder = folderOf(FPath);
  QByteArray stem = baseOf(FPath).left(200);
  static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    QByteArray name = (folder == "/" ? QByteArray("/") : folder + '/') + '.' + stem + ".new-";
    for (int i = 0; i < 8; ++i) name += kSymbols[QRandomGenerator::global()->bounded(int(sizeof kSymbols - 1))];
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FMode);
    if (fd >= 0) {
      FFd = fd;
      FTempPath = name;
      // The replaced file's permissions go on to the new one (best effort, as they are
      // only a courtesy; the content is what must not be lost).
      if (replacing) (void)::fchmod(fd, keepMode);
      FOpenFailed = false;
      return true;
    }
    if (errno != EEXIST) {
      const int e = errno;
      return failWith(e);
    }
  }
  return failWith(EEXIST);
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
  const int fd = FFd;
  FFd = -1;
  if (::close(fd) != 0) return failWith(errno);
  if (FOther == TOther::LeaveAlone) {
    // Something may have taken the name while the file was written.
    struct stat st;
    if (::lstat(FPath.constData(), &st) == 0 && !S_ISREG(st.st_mode))
      return failWith(EEXIST, S_ISLNK(st.st_mode) ? "it is a symbolic link, which was left as it is"
                                                  : "it is not a regular file, and it was left as it is");
  }
  if (::rename(FTempPath.constData(), FPath.constData()) != 0) return failWith(errno);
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
  return (FOpenFailed ? QStringLiteral("Cannot create the file %1: %2.") : QStringLiteral("Cannot write the file %1: %2."))
      .arg(FileName(), ErrorString());
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error, TAtomicFile::TOther other,
                         mode_t mode) {
  TAtomicFile file(path, other, mode);
  if (file.Open() && file.Write(data) && file.Commit()) return true;
  if (error) *error = file.ErrorSentence();
  return false;
}
