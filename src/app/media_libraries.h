#pragma once
// The media libraries the executable carries: writing them into the per-user data folder
// and checking the copies there before they are loaded.
#include <QString>
#include <functional>

// Writes every carried media library into folder (which ends with "/"); each file is
// written whole and replaces the old one. Throws KcError naming the file on failure.
void ExtractDllLibTo(const QString& folder);
// Whether folder holds every carried media library byte for byte (always true when the
// executable carries none).
bool DllLibsCurrent(const QString& folder);
// The open command's library check: copies in folder that differ from the carried ones
// (left by an older build, or damaged) are rewritten with extract before load runs; when
// load fails, extract runs once more and load is tried again. Whether the libraries are
// loaded; errors of extract pass through.
bool LoadMediaLibraries(const QString& folder, const std::function<bool(const QString&)>& load,
                        const std::function<void()>& extract);

