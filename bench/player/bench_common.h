#pragma once
// What the player's benchmarks share: CPU seconds used, the load average, and the carried media libraries
// extracted into a folder of the benchmark's own and loaded from there.
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/resource.h>

#include "app/media_libraries.h"
#include "desktop/AVLib.h"

// CPU seconds (user and system) of RUSAGE_SELF or RUSAGE_CHILDREN so far.
inline double CpuSeconds(int who) {
  rusage ru{};
  getrusage(who, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The system's load average over the last minute (-1 when unknown).
inline double LoadAverage() {
  QFile f(QStringLiteral("/proc/loadavg"));
  return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

// Extracts the media libraries into the temporary folder NAME and loads them; false with
// *error when they cannot be loaded.
inline bool LoadBenchMediaLibraries(const QString& name, QString* error) {
  const QString libs = QDir::tempPath() + QLatin1Char('/') + name + QLatin1Char('/');
  QDir().mkpath(libs);
  ExtractDllLibTo(libs);
  return LoadAVLib(libs, error);
}
