#pragma once
// What the program says about itself: its version, the maker's support address and the two
// web addresses of the configuration.
#include <QString>

// "major.minor" from the version record of a program file (the ELF note "Kinoclip" in its
// section .note.kinoclip.version); empty when the file has none or cannot be read.
QString GetVersionText(const QString& programFile);

// The maker's contact and support e-mail address (a build setting, KC_SUPPORT_EMAIL).
QString SupportEmail();

// The two web addresses of the configuration, set once at start-up.
extern QString OnlineHelpURL;
extern QString HomePageURL;
