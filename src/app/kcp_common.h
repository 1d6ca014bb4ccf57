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

// ---- bitmaps (24-bit RGB888 or 32-bit RGB32/ARGB32) ----------------------------------
// Blends S onto D at (X, Y): new = (A*p + (255-A)*q) div 256 per channel; source pixels
// equal to transparent (as 0xRRGGBB, 0 = none) are skipped; parts outside D are dropped.
void BlendBitmap(const QImage& S, QImage& D, int X, int Y, int alpha, uint32_t transparent);
// Nearest-neighbour: rows and columns are dropped or repeated, nothing is averaged.
QImage StretchNearest(const QImage& src, int w, int h);
// B becomes W x H in the display's 32-bit format, stretched nearest-neighbour.
void StretchBitmap(QImage& B, int W, int H);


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
