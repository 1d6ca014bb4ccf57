#pragma once
// The application's settings object: the four settings kept in kcp.dat between runs, and
// the one instance every window reads and assigns.
#include <QString>
#include <cstdint>

#include "app/CustomSettings.h"

class TSettings : public TCustomSettings {
 public:
  TSettings(const QString& settingsFileName, const TAESKey256& key);
  ~TSettings() override;

  int32_t GrabInterval = 0;
  QString OpenVideoFilePath;
  QString SaveGIFFilePath;
  bool AddTimeWatermark = false;

  void ReadSettingsDefaultValue() override;
  // Writes the carried media libraries into the per-user data folder.
  void ExtractDllLib();

 protected:
  QString ClassName() const override;
  QList<TPropertyInfo> Properties() override;
};

extern TSettings* Settings;  // the one settings object, from start-up to the end of the run
