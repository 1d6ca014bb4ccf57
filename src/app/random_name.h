#pragma once
// Random file names.
#include <QString>
#include <cstdint>

// length symbols drawn from the capital letters and the digits, a digit twice as likely as
// a letter; the generator is seeded from the clock at each call.
QString RandomName(uint16_t length);
