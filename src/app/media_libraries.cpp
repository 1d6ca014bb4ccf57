#include "app/media_libraries.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>

#include "app/Resources.h"
#include "app/atomic_file.h"
#include "app/errors.h"

void ExtractDllLibTo(const QString& folder) {
  for (const TResourceEntry& e : ResourcesOfType(QStringLiteral("vlibfile"))) {
    const QString target = folder + QString::fromLatin1(e.FileName);
    // Written as a new file and renamed into place, so a library that this process
    // already maps is never changed under it, and a failed write leaves the old one.
    TAtomicFile f(target);
    if (!f.Open() || !f.Write(e.Data, qint64(e.Size)) || !f.Commit())
      throw KcError(QCoreApplication::translate("Settings", "Cannot write the media library %1: %2.").arg(target, f.ErrorString()));
  }
}

bool DllLibsCurrent(const QString& folder) {
  for (const TResourceEntry& e : ResourcesOfType(QStringLiteral("vlibfile"))) {
    QFile f(folder + QString::fromLatin1(e.FileName));
    if (f.size() != qint64(e.Size) || !f.open(QIODevice::ReadOnly)) return false;
    const uchar* bytes = f.map(0, f.size());
    if (bytes) {
      if (std::memcmp(bytes, e.Data, e.Size) != 0) return false;
    } else if (f.readAll() != QByteArray::fromRawData(reinterpret_cast<const char*>(e.Data), qsizetype(e.Size))) {
      return false;
    }
  }
  return true;
}

bool LoadMediaLibraries(const QString& folder, const std::function<bool(const QString&)>& load,
                        const std::function<void()>& extract) {
  if (!DllLibsCurrent(folder)) extract();
  if (load(folder)) return true;
  extract();
  return load(folder);
}
