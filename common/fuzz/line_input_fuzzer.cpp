// Arbitrary key streams through the line input into the number and text
// readers: no crash, no sanitizer report, the model stays consistent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace common;
  if (size == 0) return 0;
  const std::uint8_t plan = data[0];
  ScriptedKeys keys(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  NullTerminal terminal;
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  console.run([&] {
    for (int step = 0; step < 64; ++step) {
      switch ((plan >> (step % 4 * 2)) & 3) {
        case 0:
          console.readInteger();
          break;
        case 1:
          console.readReal();
          break;
        case 2:
          console.readString(10);
          break;
        default:
          console.readChar();
          console.readKey();
          break;
      }
      console.skipRestOfLine();
      if (console.whereX() < 1 || console.whereX() > 80 || console.whereY() < 1 || console.whereY() > 25)
        __builtin_trap();
      if (console.inputLine().size() > Console::maxLineLength + 2) __builtin_trap();
    }
  });
  return 0;
}
