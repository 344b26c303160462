// The random generator of the programs (xoshiro256**).
#pragma once

#include <cstdint>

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
  std::uint64_t next64();
  // Uniform integer 0..n-1; 0 for n = 0.
  std::uint32_t randomBelow(std::uint32_t n);
  // Uniform real in [0, 1) from 64 random bits, exact in the extended real.
  long double uniformReal();

 private:
  std::uint64_t state_[4];
  std::uint64_t seedings_ = 0;
};

}  // namespace common
