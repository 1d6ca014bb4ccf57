/*
 * Turns the hexadecimal key texts of the build into constant byte arrays and hands them out by
 * reference.
 */
#include "app/keys.h"

#include <cstddef>

namespace {
constexpr int hexval(char c) {
  return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
template <size_t N>
constexpr std::array<uint8_t, N> fromHex(const char* s) {
  std::array<uint8_t, N> out{};
  for (size_t i = 0; i < N; ++i) {
    int hi = hexval(s[2 * i]), lo = hexval(s[2 * i + 1]);
    // The arrays are constexpr, so reaching a throw stops the build rather than the program; a bad
    // digit or an overlong text never gets to run.
    if (hi < 0 || lo < 0) throw "key must be hexadecimal";
    out[i] = uint8_t(hi * 16 + lo);
  }
  if (s[2 * N] != '\0') throw "key has the wrong length";
  return out;
}
constexpr TAESKey256 kSettingsKey = fromHex<32>(KC_SETTINGS_KEY_HEX);
constexpr TAESKey256 kSealKey = fromHex<32>(KC_SEAL_KEY_HEX);
constexpr TAESIV kSealIV = fromHex<16>(KC_SEAL_IV_HEX);
}  // namespace

const TAESKey256& SettingsFileKey() { return kSettingsKey; }
const TAESKey256& SealKey() { return kSealKey; }
const TAESIV& SealIV() { return kSealIV; }
