#include "random.h"

#include <unistd.h>

#include <chrono>
#include <cmath>

namespace common {
namespace {

std::uint64_t splitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

Random::Random() { seed(0x5EED); }

void Random::seed(std::uint64_t value) {
  for (auto& s : state_) s = splitMix(value);
}

void Random::seed(std::uint64_t value, std::uint64_t stream) {
  std::uint64_t mix = stream * 0xD1B54A32D192ED03ULL;
  for (auto& s : state_) s = splitMix(value) ^ splitMix(mix);
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

void Random::randomize() {
  std::uint64_t entropy[2] = {0, 0};
  if (getentropy(entropy, sizeof entropy) != 0) {
    entropy[0] = reinterpret_cast<std::uintptr_t>(&entropy);
  }
  const auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::uint64_t mix = ticks ^ rotl(entropy[0], 17) ^ (++seedings_ * 0xD1B54A32D192ED03ULL);
  for (auto& s : state_) s = splitMix(mix) ^ entropy[1];
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

// Exactly next64() * 2^-64. The bits are converted as a signed number
// moved down by 2^63 and moved back in the extended real: both steps are
// exact, and unlike the unsigned conversion they need no branch on the top
// bit, which a random number mispredicts half the time.
long double Random::uniformReal() {
  const auto centred = static_cast<std::int64_t>(next64() ^ 0x8000'0000'0000'0000ULL);
  return (static_cast<long double>(centred) + 0x1p63L) * 0x1p-64L;
}

std::uint64_t Random::chanceThreshold(Extended p) {
  if (!(p > 0)) return 0;
  // Below 2^64 for p < 1: p has 64 significant bits, so p <= 1 - 2^-64.
  // (Exact in long double also where it is wider than the extended real.)
  return static_cast<std::uint64_t>(std::ceil(std::ldexp(static_cast<long double>(p), 64)));
}

}  // namespace common
