// The random generator of the programs (xoshiro256**).
#pragma once

#include <bit>
#include <cstdint>

#include "arith.h"

namespace common {

class Random {
 public:
  Random();
  // Seed from a high-resolution clock mixed with a counter and the system's
  // entropy source, so that two seedings never repeat a sequence, even
  // within one clock tick.
  void randomize();
  // Seed explicitly (tests).
  void seed(std::uint64_t value);
  // Seed one of several streams of a given seed: the same seed and stream
  // give the same sequence on every machine; streams of one seed differ.
  void seed(std::uint64_t value, std::uint64_t stream);
  // Defined here, so that a loop of draws keeps the state in registers
  // instead of calling out for each one.
  std::uint64_t next64() {
    const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = std::rotl(state_[3], 45);
    return result;
  }
  // Uniform real in [0, 1) from 64 random bits, exact in the extended real.
  long double uniformReal();
  // For 0 <= p < 1 the least whole number t with next64() < t exactly when
  // uniformReal() < p would hold for the same bits: t = ceil(p * 2^64).
  // Both sides are exact (p * 2^64 only moves the exponent), so comparing
  // the bits with t gives the same decisions as comparing the real with p.
  static std::uint64_t chanceThreshold(Extended p);

 private:
  std::uint64_t state_[4];
  std::uint64_t seedings_ = 0;
};

}  // namespace common
