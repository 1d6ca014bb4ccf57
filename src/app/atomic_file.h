#pragma once
// Writes one file whole or not at all. The bytes go into a new file beside the target;
// every write, the flush to the disk (fsync) and the close are checked, and only then is
// the new file renamed over the target. On any failure the new file is removed, the old
// file stays as it was, and the system's reason is kept for a one-sentence message.
//
// A link at the target's name is never followed: the rename replaces the link itself, or,
// with LeaveAlone, a target that is a link (or anything but a regular file) is left as it
// is and the write fails with a reason saying so.
//
// For writers that produce their output piece by piece (giflib, libpng, libjpeg): Open,
// then Write as often as needed (or write into Handle()), then Commit.
//
// Self-contained: Qt Core and POSIX only, no window.
#include <QByteArray>
#include <QString>
#include <sys/types.h>

class TAtomicFile {
 public:
  // What happens when the target's name is held by a link or by something that is not a
  // regular file (a FIFO, a device, a socket).
  enum class TOther {
    Replace,     // the new file takes the name; a link's target is never touched
    LeaveAlone,  // nothing is written; ErrorString() says what is in the way
  };

  // path: the file to write, as the file system's bytes or as text (encoded as Qt encodes
  // file names). mode: the permissions of a new file (less the umask); a file that is
  // replaced passes its own permissions on.
  explicit TAtomicFile(const QByteArray& path, TOther other = TOther::Replace, mode_t mode = 0666);
  explicit TAtomicFile(const QString& path, TOther other = TOther::Replace, mode_t mode = 0666);
  ~TAtomicFile();  // an uncommitted file is discarded
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the new file beside the target. False (with the reason kept) when it cannot.
  bool Open();
  // Appends bytes; partial writes and interruptions are continued. False on the first
  // failure; later writes and Commit then fail too, with that first reason.
  bool Write(const void* data, qint64 size);
  bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
  // The descriptor of the new file for writers of their own (-1 when not open). Report a
  // failure of such a write with Fail(errno).
  int Handle() const { return FFd; }
  void Fail(int error);
  // fsync, close, then rename over the target. False when anything fails: the target is
  // untouched and the new file removed.
  bool Commit();
  // Removes the new file; the target stays as it was.
  void Discard();

  bool IsOpen() const { return FFd >= 0; }
  qint64 BytesWritten() const { return FWritten; }
  int Error() const { return FError; }  // errno of the first failure, 0 when none
  // The system's reason, e.g. "No space left on device"; empty when nothing failed.
  QString ErrorString() const;
  // One sentence: "Cannot write the file /x/y.png: No space left on device."
  QString ErrorSentence() const;
  QString FileName() const;  // the target, as text
  QByteArray NativeFileName() const { return FPath; }

  // Tests replace the flush to the disk to make it fail; nullptr restores fsync.
  using TSyncFunction = int (*)(int fd);
  static void SetSyncFunctionForTests(TSyncFunction sync);

 private:
  bool failWith(int error, const char* what = nullptr);

  QByteArray FPath;
  QByteArray FTempPath;
  TOther FOther;
  mode_t FMode;
  int FFd = -1;
  int FError = 0;
  QString FWhat;  // the reason when it is not an errno, e.g. "it is a symbolic link"
  qint64 FWritten = 0;
  bool FCommitted = false;
  bool FOpenFailed = false;
};

// The whole of data written to path through TAtomicFile; false with *error set to the
// one-sentence reason when it fails (the old file then stays as it was).
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error,
                         TAtomicFile::TOther other = TAtomicFile::TOther::Replace, mode_t mode = 0666);
