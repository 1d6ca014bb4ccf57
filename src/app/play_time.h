#pragma once
// The play time as the windows show it.
#include <QString>
#include <cstdint>

// MM:SS.mmm of a time in milliseconds, with HH: in front from the first hour on (or always
// with alwaysShowHours); 100 hours and more take three digits or more.
QString FormatPlayTime(uint32_t ms, bool alwaysShowHours = false);
