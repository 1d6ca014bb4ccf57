// kc_fault_child: another instance of the program, as far as a test of leftovers needs one.
//   kc_fault_child write PATH BYTES  writes BYTES into PATH through TAtomicFile, without
//                                    committing, then waits (a write in progress).
//   kc_fault_child lock PATH         holds the lock (flock) of PATH, made when missing.
// Either prints "ready" once in that state and then waits until standard input closes
// (or it is killed, which is what the tests do to cut a write short).
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "app/atomic_file.h"

namespace {
void waitForEndOfInput() {
  char c;
  while (::read(0, &c, 1) > 0) {
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
    TAtomicFile file{QByteArray(argv[2])};
    if (!file.Open()) {
      std::fprintf(stderr, "%s\n", file.ErrorSentence().toLocal8Bit().constData());
      return 1;
    }
    const QByteArray chunk(1 << 20, 'k');
    for (qint64 left = std::atoll(argv[3]); left > 0; left -= chunk.size())
      if (!file.Write(chunk.constData(), qMin<qint64>(left, chunk.size()))) return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;  // uncommitted: the file goes with the object
  }
  if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
    const int fd = ::open(argv[2], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
      std::perror(argv[2]);
      return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    waitForEndOfInput();
    return 0;
  }
  std::fprintf(stderr, "usage: kc_fault_child write PATH BYTES | lock PATH\n");
  return 2;
}
