#include "app/preferences.h"

#include <QSettings>

#include "app/kcp_common.h"

namespace {
const char* const kAskDiscard = "MainWindow/AskBeforeDiscardingFrames";
const char* const kGIFQuality = "SaveGIF/Quality";
}

QString PreferencesFileName() { return KcpDataFolder() + QStringLiteral("preferences.ini"); }

bool AskBeforeDiscardingFrames(const QString& fileName) {
  const QSettings s(fileName, QSettings::IniFormat);
  return s.value(QLatin1String(kAskDiscard), true).toBool();
}

bool SetAskBeforeDiscardingFrames(bool ask, const QString& fileName) {
  QSettings s(fileName, QSettings::IniFormat);
  s.setValue(QLatin1String(kAskDiscard), ask);
  s.sync();
  return s.status() == QSettings::NoError;
}

int GIFQualityPreference(int fallback, const QString& fileName) {
  const QSettings s(fileName, QSettings::IniFormat);
  bool ok = false;
  const int q = s.value(QLatin1String(kGIFQuality)).toString().toInt(&ok);
  return ok && q >= 1 && q <= 100 ? q : fallback;
}

bool SetGIFQualityPreference(int quality, const QString& fileName) {
  QSettings s(fileName, QSettings::IniFormat);
  s.setValue(QLatin1String(kGIFQuality), quality);
  s.sync();
  return s.status() == QSettings::NoError;
}
