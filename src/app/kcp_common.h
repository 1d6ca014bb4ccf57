#pragma once
// The shared routines of the application core: play-time text, folders (the per-user data
// folder among them), sizes, version text, random names, sealing of short texts, bitmap
// blending and stretching, and the application's settings object. Message boxes and
// shell opening (desktop/) and the carried media libraries (app/media_libraries.h) live
// in headers of their own, included here for the callers of this unit.
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "app/CustomSettings.h"
#include "app/crypto.h"
#include "app/errors.h"
#include "app/folders.h"
#include "app/media_libraries.h"
#include "app/play_time.h"
#include "app/program_info.h"
#include "app/random_name.h"
#include "app/size_text.h"
#include "desktop/message_box.h"
#include "desktop/shell_open.h"

class QWidget;

// ---- the settings object ------------------------------------------------------------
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
