#pragma once
// A settings object stored in one enciphered file: the object's properties as a
// "TPF0" stream, enciphered with AES-256-ECB, followed by a 32-character sealed size.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "app/keys.h"

struct TPropertyInfo {
  enum TKind { Integer, Text, Boolean };
  QString Name;
  TKind Kind;
  int32_t* Int = nullptr;
  QString* Str = nullptr;
  bool* Bool = nullptr;
};

// The largest settings file that is read. The largest file the format produces holds two
// folder paths of at most 4096 bytes each, stored as UTF-16 at worst: about 16.5 KB.
inline constexpr qint64 kMaxSettingsFileSize = 64 * 1024;

class TCustomSettings {
 public:
  TCustomSettings(const QString& settingsFileName, const TAESKey256& key);
  virtual ~TCustomSettings() = default;
  TCustomSettings(const TCustomSettings&) = delete;
  TCustomSettings& operator=(const TCustomSettings&) = delete;

  virtual void ReadSettingsDefaultValue() = 0;
  void ReadSettingsFromFile();
  void WriteSettingsToFile();

  QString Version() const { return FVersion; }
  QString SettingsFileName() const { return FSettingsFileName; }

  // The plain settings stream of the object, and reading one back into it (throws
  // KcError where the stream is not one of ours; properties read before stay set).
  QByteArray SettingsStream();
  void ReadSettingsStream(const QByteArray& plain);

 protected:
  // Reads the file, or takes the defaults when there is none. Subclasses call it at
  // the end of their constructor, and WriteSettingsToFile at the start of their destructor.
  void Initialize();
  virtual QString ClassName() const = 0;
  virtual QList<TPropertyInfo> Properties() = 0;

  QString FSettingsFileName;
  TAESKey256 FAESKey;
  QString FVersion;
};
