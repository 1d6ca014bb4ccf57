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
// The new file is named .NAME.new-XXXXXXXX (eight letters or digits) and is locked (flock)
// from its creation until it is renamed or removed. A write cut short by a crash or a kill
// leaves it behind; the first file written into a folder in a run removes such leftovers
// there (RemoveAbandonedLeftovers), and start-up does the same in the data folder.
//
// Also here: the reading counterpart for the small files the program keeps (ReadRegularFile).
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
  bool createNewFile(const QByteArray& name, mode_t keepMode, bool replacing, bool* retry);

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

// ---- reading the small files the program keeps --------------------------------------

enum class TReadResult {
  Read,        // the whole file is in *data
  Missing,     // nothing has the name
  NotRegular,  // a link, a FIFO, a device, a folder...: neither followed nor opened for reading
  TooLarge,    // a regular file of more than maxSize bytes: not read
  Failed,      // it could not be opened or read (errno in *error)
};
// Reads path whole when it is a regular file of at most maxSize bytes. Nothing here can
// block (a FIFO is never opened) and no more than maxSize + 1 bytes are ever read, even
// from a file that grows meanwhile (then TooLarge).
TReadResult ReadRegularFile(const QString& path, qint64 maxSize, QByteArray* data, int* error = nullptr);

// ---- leftovers of writes that were cut short ----------------------------------------

// A leftover younger than this is kept even when no one holds its lock: it may belong to
// a writer that takes no lock (an earlier version of the program, or a file system
// without flock).
inline constexpr int kLeftoverGraceSeconds = 10 * 60;

// True when name (a file name without folder) has the exact form of TAtomicFile's new
// files: "." + NAME + ".new-" + eight letters or digits.
bool IsAtomicFileLeftoverName(const QByteArray& name);

// Removes path when no running program can own it: a regular file of this user (never a
// link, a folder or anything else), whose lock (flock) is not held, last modified at
// least graceSeconds ago. True when it was removed.
bool RemoveAbandonedFile(const QString& path, int graceSeconds = kLeftoverGraceSeconds);

// Removes the leftovers of TAtomicFile in folder (only names of its exact form, each as
// RemoveAbandonedFile decides); the number removed.
int RemoveAbandonedLeftovers(const QString& folder, int graceSeconds = kLeftoverGraceSeconds);
