#pragma once
// Preferences that kcp.dat has no field for. They live in a small text file of their own,
// "preferences.ini" beside kcp.dat in the per-user data folder, so that kcp.dat keeps its
// format; each one is written as soon as it changes.
//
// The file is an INI file ("[MainWindow]" then "AskBeforeDiscardingFrames=false"), read and
// written as kcp.dat is: only a regular file of at most kMaxPreferencesFileSize bytes is
// read (a link, a FIFO or a device gives the defaults at once, without blocking), and a
// change replaces the file whole through TAtomicFile, leaving a link or anything else that
// is not a regular file as it is.
#include <QString>

inline constexpr qint64 kMaxPreferencesFileSize = 64 * 1024;

// The preferences file in the per-user data folder.
QString PreferencesFileName();

// What runs cut short left in the data folder (with trailing "/"): the new files of
// writes that never finished and the stale "preferences.ini.lock" of earlier versions,
// each removed only when no running instance can own it (RemoveAbandonedFile). Called at
// start-up; the number removed.
int RemoveDataFolderLeftovers(const QString& folder);

// Whether closing the main window asks before frames that were not exported are
// discarded; true unless the user turned the question off.
bool AskBeforeDiscardingFrames(const QString& fileName = PreferencesFileName());
// Stores the choice; false when the file could not be written (the file is then as it
// was). With error: the reason in one sentence, e.g. "The preferences file /x/preferences.ini
// could not be written: No space left on device."
bool SetAskBeforeDiscardingFrames(bool ask, const QString& fileName = PreferencesFileName());
bool SetAskBeforeDiscardingFrames(bool ask, QString* error, const QString& fileName = PreferencesFileName());

// The quality of the animated GIF (1 to 100) last saved with; fallback when none is stored
// or the stored value is not a whole number from 1 to 100.
int GIFQualityPreference(int fallback, const QString& fileName = PreferencesFileName());
// Stores the quality; false when the file could not be written.
bool SetGIFQualityPreference(int quality, const QString& fileName = PreferencesFileName());

// Whether the windows follow the desktop's look (the user's Qt style, palette, icon theme and
// font) instead of the application's own skin. Off unless the file says "true" or "1"; any
// other value, a damaged one included, is off.
bool UseDesktopLook(const QString& fileName = PreferencesFileName());
// Stores the choice; false with the reason in *error (as above) when the file could not be written.
bool SetUseDesktopLook(bool on, QString* error, const QString& fileName = PreferencesFileName());

// The shot detector's threshold (how much more a frame must differ from the one before
// than its neighbours do to start a new shot), from "[Shots]" "Threshold=" as a decimal
// number; fallback when none is stored or it is not a number from 0.01 to 1.
double ShotThresholdPreference(double fallback, const QString& fileName = PreferencesFileName());
bool SetShotThresholdPreference(double threshold, const QString& fileName = PreferencesFileName());
