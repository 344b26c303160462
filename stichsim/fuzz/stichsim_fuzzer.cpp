// The whole stichsim program fed with arbitrary keys.
#include "common/fuzz/fuzz_support.h"
#include "stichsim/stichsim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace common;
  ScriptedKeys keys = fuzz::keysFromBytes(data, size);
  NullTerminal terminal;
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  stichsim::Stichsim program(console);
  const int code = program.run();
  fuzz::checkExitCode(code, {0, errorMalformedNumber, errorOverflow, inputEndedExitCode, 255});
  fuzz::checkScreen(console.screen());
  for (const auto& job : printer.jobs) fuzz::checkPrinted(job->text);
  return 0;
}
