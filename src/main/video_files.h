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

// Why a video file could not be opened, as the line under "Error 501, Open Video File
// Failure!" and on stderr: the file's path, then the system's reason when the file cannot
// be read at all ("No such file or directory", "Permission denied", "Is a directory"), or
// else that it is no video that can be played, with the player's own reason
// (playerReason, for example "no video stream") when it gave one.
QString VideoOpenFailureLine(const QString& fileName, const QString& playerReason);
