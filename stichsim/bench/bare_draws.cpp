// The practical limit of the largest simulation: a bare loop that draws
// the same numbers as stichsim's 65,535 samples of n = 250 (the two
// detailed samples, then all of them again from a new seed) with the same
// generator and decision, and prints the counts, with nothing else.
#include <cstdio>

#include "common/random.h"

int main() {
  common::Random random;
  const std::uint64_t threshold = common::Random::chanceThreshold(0.5L);
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  random.randomize();
  for (int s = 0; s < 65535; ++s) {
    if (s == 2) random.randomize();
    int successes = 0;
    for (int draw = 0; draw < 250; ++draw) successes += random.next64() < threshold;
    std::printf(s % 15 == 14 ? "%d,\n" : "%d, ", successes);
  }
  std::printf("\n");
  return 0;
}
