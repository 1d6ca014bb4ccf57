#include "app/kcp_common.h"

#include "app/errors.h"
#include "app/folders.h"
#include "app/media_libraries.h"
#include "desktop/message_box.h"

TSettings* Settings = nullptr;

TSettings::TSettings(const QString& settingsFileName, const TAESKey256& key) : TCustomSettings(settingsFileName, key) {
  Initialize();
  // A damaged file can still give a readable stream (the cipher has no integrity check):
  // a folder that is not one any more starts the dialogs where a fresh installation would.
  OpenVideoFilePath = ExistingFolderOrEmpty(OpenVideoFilePath);
  SaveGIFFilePath = ExistingFolderOrEmpty(SaveGIFFilePath);
}

TSettings::~TSettings() {
  try {
    WriteSettingsToFile();
  } catch (const KcError& e) {
    ErrorBox(nullptr, e.Text, QStringLiteral("Error"));
  }
}

QString TSettings::ClassName() const { return QStringLiteral("TSettings"); }

QList<TPropertyInfo> TSettings::Properties() {
  return {
      {QStringLiteral("GrabInterval"), TPropertyInfo::Integer, &GrabInterval, nullptr, nullptr},
      {QStringLiteral("OpenVideoFilePath"), TPropertyInfo::Text, nullptr, &OpenVideoFilePath, nullptr},
      {QStringLiteral("SaveGIFFilePath"), TPropertyInfo::Text, nullptr, &SaveGIFFilePath, nullptr},
      {QStringLiteral("AddTimeWatermark"), TPropertyInfo::Boolean, nullptr, nullptr, &AddTimeWatermark},
  };
}

void TSettings::ReadSettingsDefaultValue() {
  GrabInterval = 200;
  AddTimeWatermark = false;
}

void TSettings::ExtractDllLib() { ExtractDllLibTo(KcpDataFolder()); }

