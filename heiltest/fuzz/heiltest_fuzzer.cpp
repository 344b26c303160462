// The whole heiltest program fed with arbitrary keys.
#include "common/fuzz/fuzz_support.h"
#include "heiltest/heiltest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace common;
  ScriptedKeys keys = fuzz::keysFromBytes(data, size);
  NullTerminal terminal;
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  heiltest::Heiltest program(console);
  const int code = program.run();
  fuzz::checkExitCode(code, {0, errorMalformedNumber, errorOverflow, inputEndedExitCode, 255});
  fuzz::checkScreen(console.screen());
  if (!printer.jobs.empty()) std::abort();  // heiltest never prints
  return 0;
}
