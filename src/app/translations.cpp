#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
// One pair of translators for the run: they outlive every application object.
QTranslator& OwnTranslator() {
  static QTranslator t;
  return t;
}
QTranslator& QtTranslator() {
  static QTranslator t;
  return t;
}
}  // namespace

bool InstallTranslations(const QLocale& locale, const QStringList& folders) {
  QTranslator& own = OwnTranslator();
  QTranslator& qt = QtTranslator();
  QCoreApplication::removeTranslator(&own);
  QCoreApplication::removeTranslator(&qt);
  // The locale's languages in the user's order (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG);
  // English is the source language and has no file.
  bool loaded = false;
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    if (own.load(locale, QStringLiteral("kinoclip"), QStringLiteral("_"), folder)) {
      loaded = true;
      break;
    }
  }
  if (loaded) QCoreApplication::installTranslator(&own);
  if (qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qt);
  return loaded;
}

QStringList TranslationFolders(const QString& exeDir) {
  return {exeDir + QStringLiteral("/translations"), exeDir + QStringLiteral("/../share/kinoclip/translations")};
}
