// The whole heiltest program fed with arbitrary keys.
#include "common/fuzz/fuzz_support.h"
#include "heiltest/heiltest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return common::fuzz::runProgram<heiltest::Heiltest>(data, size, /*mayPrint=*/false);
}
