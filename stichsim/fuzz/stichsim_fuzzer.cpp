// The whole stichsim program fed with arbitrary keys.
#include "common/fuzz/fuzz_support.h"
#include "stichsim/stichsim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return common::fuzz::runProgram<stichsim::Stichsim>(data, size, /*mayPrint=*/true);
}
