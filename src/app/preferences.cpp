#include "app/preferences.h"

#include <QSettings>

#include "app/kcp_common.h"

namespace {
const char* const kAskDiscard = "MainWindow/AskBeforeDiscardingFrames";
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
