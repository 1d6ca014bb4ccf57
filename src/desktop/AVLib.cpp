#include "desktop/AVLib.h"

#include <cerrno>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <vector>

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U  // kernels from 6.3 may refuse to run code from a memfd made without it
#endif

TAVApi AV;

namespace {

enum Lib { avutil, swresample, swscale, avcodec, avformat, avfilter, sdl, avdevice, LibCount };

const char* const kFiles[LibCount] = {
    "libavutil.so.57",  "libswresample.so.4", "libswscale.so.6", "libavcodec.so.59",
    "libavformat.so.59", "libavfilter.so.8",  "libSDL2-2.0.so.0", "libavdevice.so.59"};

// How many of the libraries (in kFiles order) are open and resolved: none, those that read
// and decode (avformat and before), or all.
int gLoadedCount = 0;
void* gHandles[LibCount] = {};
// The in-memory copies of libraries opened from memory. They stay open while the library is
// loaded: the dynamic linker knows each by its /proc/self/fd/N name, which must not come to
// mean another file.
std::vector<int> gMemoryFiles;

void closeAll() {
  for (int i = LibCount - 1; i >= 0; --i)
    if (gHandles[i]) {
      dlclose(gHandles[i]);
      gHandles[i] = nullptr;
    }
  gLoadedCount = 0;
  for (int fd : gMemoryFiles) ::close(fd);
  gMemoryFiles.clear();
  AV = TAVApi{};
}

#ifndef KC_SYSTEM_MEDIA
// Whether the file system holding folder refuses to map programs (mounted noexec).
bool mountedNoExec(const QString& folder) {
  struct statvfs st {};
  return ::statvfs(QFile::encodeName(folder).constData(), &st) == 0 && (st.f_flag & ST_NOEXEC) != 0;
}

// Opens a copy of file made in memory (memfd_create), for a folder whose file system may
// not run code. The library keeps its own name (its soname) for the libraries opened after
// it. Null, with why set, on failure.
void* openFromMemory(const QString& file, const char* name, QString* why) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    *why = in.errorString();
    return nullptr;
  }
  int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_EXEC);
  if (fd < 0 && errno == EINVAL) fd = ::memfd_create(name, MFD_CLOEXEC);  // a kernel without MFD_EXEC
  if (fd < 0) {
    *why = QStringLiteral("memfd_create: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return nullptr;
  }
  char buffer[1 << 16];
  for (;;) {
    const qint64 n = in.read(buffer, sizeof buffer);
    if (n == 0) break;
    qint64 done = 0;
    while (n > 0 && done < n) {
      const ssize_t w = ::write(fd, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) break;
      done += w;
    }
    if (n < 0 || done != n) {
      *why = n < 0 ? in.errorString() : QString::fromLocal8Bit(std::strerror(errno));
      ::close(fd);
      return nullptr;
    }
  }
  const QByteArray path = "/proc/self/fd/" + QByteArray::number(fd);
  void* h = dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
  if (!h) {
    *why = QString::fromLocal8Bit(dlerror());
    ::close(fd);
    return nullptr;
  }
  gMemoryFiles.push_back(fd);
  return h;
}
#endif

bool fail(QString* error, const QString& why) {
  if (error) *error = why;
  closeAll();
  return false;
}

}  // namespace

QStringList AVLibFileNames() {
  QStringList out;
  for (const char* f : kFiles) out << QString::fromLatin1(f);
  return out;
}

bool AVLibLoaded() { return gLoadedCount > 0; }

namespace {

// Opens the first count libraries of kFiles (those already open stay) and resolves their
// entry points.
bool loadLibraries(const QString& path, int count, QString* error) {
  if (gLoadedCount >= count) return true;
#ifdef KC_SYSTEM_MEDIA
  // Linked from the system: the dynamic linker loaded them with the executable.
  Q_UNUSED(path);
  count = LibCount;
#define KC_AV_RESOLVE(lib, fn) AV.fn = &::fn;
  KC_AV_FUNCS(KC_AV_RESOLVE)
#undef KC_AV_RESOLVE
#else
  for (int i = gLoadedCount; i < count; ++i) {
    const QString file = path + QString::fromLatin1(kFiles[i]);
    // Global, so that the libraries opened later find these by their names.
    void* h = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) {
      const QString direct = QString::fromLocal8Bit(dlerror());
      if (!mountedNoExec(path)) return fail(error, direct);
      // A data folder on a file system mounted noexec (a home mounted so, for one): the
      // same bytes are run from memory instead.
      QString why;
      h = openFromMemory(file, kFiles[i], &why);
      if (!h)
        return fail(error, QCoreApplication::translate("AVLib", "The folder %1 is on a file system that does not allow running programs "
                                          "(noexec), and loading %2 from memory failed too: %3")
                               .arg(path, QString::fromLatin1(kFiles[i]), why));
    }
    gHandles[i] = h;
  }
#define KC_AV_RESOLVE(lib, fn)                                                               \
  if (lib < count) {                                                                         \
    AV.fn = reinterpret_cast<decltype(AV.fn)>(dlsym(gHandles[lib], #fn));                    \
    if (!AV.fn) return fail(error, QCoreApplication::translate("AVLib", "Missing entry point %1 in %2.").arg(#fn, kFiles[lib])); \
  }
  KC_AV_FUNCS(KC_AV_RESOLVE)
#undef KC_AV_RESOLVE
#endif

  // The copies must be the versions whose headers we were built against.
  const auto major = [](unsigned v) { return v >> 16; };
  const auto minor = [](unsigned v) { return (v >> 8) & 0xFF; };
  struct { int lib; unsigned (*got)(); unsigned want; } checks[] = {
      {avutil, AV.avutil_version, LIBAVUTIL_VERSION_INT},
      {swresample, AV.swresample_version, LIBSWRESAMPLE_VERSION_INT},
      {swscale, AV.swscale_version, LIBSWSCALE_VERSION_INT},
      {avcodec, AV.avcodec_version, LIBAVCODEC_VERSION_INT},
      {avformat, AV.avformat_version, LIBAVFORMAT_VERSION_INT},
      {avfilter, AV.avfilter_version, LIBAVFILTER_VERSION_INT},
      {avdevice, AV.avdevice_version, LIBAVDEVICE_VERSION_INT},
  };
  for (const auto& c : checks) {
    if (c.lib >= count) continue;
    const unsigned got = c.got();
    if (major(got) != major(c.want) || minor(got) < minor(c.want))
      return fail(error, QCoreApplication::translate("AVLib", "%1 has version %2.%3, expected %4.%5.")
                             .arg(kFiles[c.lib]).arg(major(got)).arg(minor(got)).arg(major(c.want)).arg(minor(c.want)));
  }
  if (sdl < count) {
    SDL_version sdlv;
    AV.SDL_GetVersion(&sdlv);
    if (sdlv.major != SDL_MAJOR_VERSION || sdlv.minor < SDL_MINOR_VERSION)
      return fail(error, QCoreApplication::translate("AVLib", "libSDL2 has version %1.%2, expected %3.%4.")
                             .arg(sdlv.major).arg(sdlv.minor).arg(SDL_MAJOR_VERSION).arg(SDL_MINOR_VERSION));
  }
  gLoadedCount = count;
  return true;
}

}  // namespace

bool LoadAVLib(const QString& path, QString* error) { return loadLibraries(path, LibCount, error); }

bool LoadAVLibForReading(const QString& path, QString* error) { return loadLibraries(path, avformat + 1, error); }
