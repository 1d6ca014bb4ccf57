/*
 * Keeps one list of resource entries for the whole program, filled by RegisterResources and
 * searched in order of registration, ignoring case; the first match wins in FindResource.
 */
#include "app/Resources.h"

#include <vector>

namespace {
// Built on first use, so tables can be registered even while other static objects are being
// initialised.
std::vector<TResourceEntry>& registry() {
  static std::vector<TResourceEntry> r;
  return r;
}
}  // namespace

void RegisterResources(const TResourceEntry* table, int count) {
  for (int i = 0; i < count; ++i) registry().push_back(table[i]);
}

std::optional<TResourceEntry> FindResource(const QString& type, const QString& name) {
  for (const auto& e : registry())
    if (type.compare(QLatin1String(e.Type), Qt::CaseInsensitive) == 0 &&
        name.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0)
      return e;
  return std::nullopt;
}

QList<TResourceEntry> ResourcesOfType(const QString& type) {
  QList<TResourceEntry> out;
  for (const auto& e : registry())
    if (type.compare(QLatin1String(e.Type), Qt::CaseInsensitive) == 0) out.push_back(e);
  return out;
}
