#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>

// The application's texts in the user's language: kinoclip_<lang>.qm from the first of
// folders that has one for locale, and Qt's own (qtbase_<lang>.qm, for its dialogs and
// buttons) from Qt's translations folder. Installed on the application object that exists
// now; call again after a new one is made. Nothing found: the English texts, silently.
// Returns whether Kinoclip's own translation was loaded.
bool InstallTranslations(const QLocale& locale, const QStringList& folders);

// Where the translations are looked for beside an executable in folder exeDir: the build
// tree's exeDir/translations, then the installed <prefix>/share/kinoclip/translations.
QStringList TranslationFolders(const QString& exeDir);
