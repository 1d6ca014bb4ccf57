#pragma once
// Named binary resources carried inside the executable (type + name, matched without
// regard to case). The object that carries them registers its table at start.
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

struct TResourceEntry {
  const char* Type;      // e.g. "vlibfile"
  const char* Name;      // e.g. "vlib1"
  const char* FileName;  // file name it is written under
  const unsigned char* Data;
  size_t Size;
};

void RegisterResources(const TResourceEntry* table, int count);
// The entry of that type and name, or nothing.
std::optional<TResourceEntry> FindResource(const QString& type, const QString& name);
// Every registered entry of a type, in registration order.
QList<TResourceEntry> ResourcesOfType(const QString& type);
