#include "desktop/AVLib.h"

#include <dlfcn.h>

#include <vector>

TAVApi AV;

namespace {

enum Lib { avutil, swresample, swscale, avcodec, avformat, avfilter, sdl, avdevice, LibCount };

const char* const kFiles[LibCount] = {
    "libavutil.so.57",  "libswresample.so.4", "libswscale.so.6", "libavcodec.so.59",
    "libavformat.so.59", "libavfilter.so.8",  "libSDL2-2.0.so.0", "libavdevice.so.59"};

bool gLoaded = false;
std::vector<void*> gHandles;

void closeAll() {
  for (auto it = gHandles.rbegin(); it != gHandles.rend(); ++it) dlclose(*it);
  gHandles.clear();
  AV = TAVApi{};
}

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

bool AVLibLoaded() { return gLoaded; }

bool LoadAVLib(const QString& path, QString* error) {
  if (gLoaded) return true;
#ifdef KC_SYSTEM_MEDIA
  // Linked from the system: the dynamic linker loaded them with the executable.
  Q_UNUSED(path);
#define KC_AV_RESOLVE(lib, fn) AV.fn = &::fn;
  KC_AV_FUNCS(KC_AV_RESOLVE)
#undef KC_AV_RESOLVE
#else
  void* handles[LibCount] = {};
  for (int i = 0; i < LibCount; ++i) {
    const QByteArray file = (path + QString::fromLatin1(kFiles[i])).toLocal8Bit();
    // Global, so that the libraries opened later find these by their names.
    void* h = dlopen(file.constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!h) return fail(error, QString::fromLocal8Bit(dlerror()));
    gHandles.push_back(h);
    handles[i] = h;
  }
#define KC_AV_RESOLVE(lib, fn)                                                             \
  AV.fn = reinterpret_cast<decltype(AV.fn)>(dlsym(handles[lib], #fn));                    \
  if (!AV.fn) return fail(error, QStringLiteral("Missing entry point %1 in %2.").arg(#fn, kFiles[lib]));
  KC_AV_FUNCS(KC_AV_RESOLVE)
#undef KC_AV_RESOLVE
#endif

  // The copies must be the versions whose headers we were built against.
  const auto major = [](unsigned v) { return v >> 16; };
  const auto minor = [](unsigned v) { return (v >> 8) & 0xFF; };
  struct { unsigned got, want; const char* name; } checks[] = {
      {AV.avutil_version(), LIBAVUTIL_VERSION_INT, kFiles[avutil]},
      {AV.swresample_version(), LIBSWRESAMPLE_VERSION_INT, kFiles[swresample]},
      {AV.swscale_version(), LIBSWSCALE_VERSION_INT, kFiles[swscale]},
      {AV.avcodec_version(), LIBAVCODEC_VERSION_INT, kFiles[avcodec]},
      {AV.avformat_version(), LIBAVFORMAT_VERSION_INT, kFiles[avformat]},
      {AV.avfilter_version(), LIBAVFILTER_VERSION_INT, kFiles[avfilter]},
      {AV.avdevice_version(), LIBAVDEVICE_VERSION_INT, kFiles[avdevice]},
  };
  for (const auto& c : checks)
    if (major(c.got) != major(c.want) || minor(c.got) < minor(c.want))
      return fail(error, QStringLiteral("%1 has version %2.%3, expected %4.%5.")
                             .arg(c.name).arg(major(c.got)).arg(minor(c.got)).arg(major(c.want)).arg(minor(c.want)));
  SDL_version sdlv;
  AV.SDL_GetVersion(&sdlv);
  if (sdlv.major != SDL_MAJOR_VERSION || sdlv.minor < SDL_MINOR_VERSION)
    return fail(error, QStringLiteral("libSDL2 has version %1.%2, expected %3.%4.")
                           .arg(sdlv.major).arg(sdlv.minor).arg(SDL_MAJOR_VERSION).arg(SDL_MINOR_VERSION));
  gLoaded = true;
  return true;
}
