#pragma once
// Preferences that kcp.dat has no field for. They live in a small text file of their own,
// "preferences.ini" beside kcp.dat in the per-user data folder, so that kcp.dat keeps its
// format; each one is written as soon as it changes.
#include <QString>

// The preferences file in the per-user data folder.
QString PreferencesFileName();

// Whether closing the main window asks before frames that were not exported are
// discarded; true unless the user turned the question off.
bool AskBeforeDiscardingFrames(const QString& fileName = PreferencesFileName());
// Stores the choice; false when the file could not be written.
bool SetAskBeforeDiscardingFrames(bool ask, const QString& fileName = PreferencesFileName());

// The quality of the animated GIF (1 to 100) last saved with; fallback when none is stored
// or the stored value is not a whole number from 1 to 100.
int GIFQualityPreference(int fallback, const QString& fileName = PreferencesFileName());
// Stores the quality; false when the file could not be written.
bool SetGIFQualityPreference(int quality, const QString& fileName = PreferencesFileName());
