// The whole binomtab program fed with arbitrary keys.
#include "binomtab/binomtab.h"
#include "common/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return common::fuzz::runProgram<binomtab::Binomtab>(data, size, /*mayPrint=*/true);
}
