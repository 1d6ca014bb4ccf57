// Every FFmpeg and SDL2 entry point the program calls, by library.
// X(library, function): library is one of avutil, swresample, swscale, avcodec,
// avformat, avfilter, sdl, avdevice. Add a line here to call a new function as AV.fn.
#define KC_AV_FUNCS(X)                 \
  X(avutil, avutil_version)            \
  X(swresample, swresample_version)    \
  X(swscale, swscale_version)          \
  X(avcodec, avcodec_version)          \
  X(avformat, avformat_version)        \
  X(avfilter, avfilter_version)        \
  X(sdl, SDL_GetVersion)               \
  X(avdevice, avdevice_version)
