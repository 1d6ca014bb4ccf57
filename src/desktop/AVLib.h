#pragma once
// The media libraries (FFmpeg 5.1 and SDL2) are not linked: LoadAVLib opens the copies in
// a folder with dlopen and resolves every entry point into AV. Built with KC_SYSTEM_MEDIA
// they are linked from the system, and LoadAVLib fills AV from them whatever the folder.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <SDL.h>
}
#include <QString>
#include <QStringList>

#include "desktop/AVLibFuncs.h"

struct TAVApi {
#define KC_AV_MEMBER(lib, fn) decltype(&::fn) fn = nullptr;
  KC_AV_FUNCS(KC_AV_MEMBER)
#undef KC_AV_MEMBER
};

// The table of entry points; filled by LoadAVLib, all null before.
extern TAVApi AV;

// File names of the libraries, in the order they are opened (dependencies first).
QStringList AVLibFileNames();
// Opens each library by its absolute path in path (ending with "/") and resolves every
// entry point (with KC_SYSTEM_MEDIA: takes the linked ones, path unused); succeeds only when all load and their versions match the headers built
// against. Where path is on a file system mounted noexec, the libraries run from copies
// of their files made in memory. On failure everything opened is closed again and error
// says why (naming path when neither way works).
bool LoadAVLib(const QString& path, QString* error = nullptr);
// The same for only the libraries that read and decode files (avutil, swresample, swscale,
// avcodec, avformat): a program that shows and filters nothing starts faster without the
// others and what they pull in. The entry points of the others stay null until LoadAVLib
// opens them too.
bool LoadAVLibForReading(const QString& path, QString* error = nullptr);
// Whether LoadAVLib or LoadAVLibForReading succeeded.
bool AVLibLoaded();
