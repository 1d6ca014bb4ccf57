#pragma once
// The video files the open dialog offers.
#include <QString>
#include <QStringList>

// Extensions of "All Supported Video Files", upper case, without the dot.
QStringList SupportedVideoExtensions();
// Patterns matching each extension in any mix of cases ("*.[mM][pP]4").
QStringList SupportedVideoPatterns();
// The open dialog's filter list: "All Supported Video Files (...)" and "All Files (*)".
QStringList VideoOpenFilters();
bool IsSupportedVideoFile(const QString& fileName);
