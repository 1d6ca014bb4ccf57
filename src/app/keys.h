#pragma once
// The built-in keys. Their values are set at build time (CMake cache variables
// KC_SETTINGS_KEY, KC_SEAL_KEY, KC_SEAL_IV); this is the one place that holds them.
#include <array>
#include <cstdint>

using TAESKey256 = std::array<uint8_t, 32>;
using TAESIV = std::array<uint8_t, 16>;

const TAESKey256& SettingsFileKey();
const TAESKey256& SealKey();
const TAESIV& SealIV();
