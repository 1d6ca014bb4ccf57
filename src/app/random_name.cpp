/*
 * Picks each symbol independently from a fixed table.
 */
#include "app/random_name.h"

#include <chrono>
#include <random>

QString RandomName(uint16_t length) {
  static const char kSymbols[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ00112233445566778899";
  static std::mt19937_64 gen;
  gen.seed(uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
  // The 26 letters and 20 digits fill indices 0 to 45; 46 is the terminating zero.
  std::uniform_int_distribution<int> pick(0, 45);
  QString out;
  out.reserve(length);
  for (int i = 0; i < length; ++i) out += QLatin1Char(kSymbols[pick(gen)]);
  return out;
}
