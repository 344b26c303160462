// The whole binomtab program fed with arbitrary keys.
#include "common/fuzz/fuzz_support.h"
#include "binomtab/binomtab.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return common::fuzz::runProgram<binomtab::Binomtab>(data, size, /*mayPrint=*/true);
}
