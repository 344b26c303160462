// Arbitrary key streams through the line input into the number and text
// readers: no crash, no sanitizer report, the model stays consistent.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"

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
    }
  });
  // The line editor alone on the same keys: a line never grows beyond its
  // limit, and only Enter ends it.
  Screen screen;
  Text line;
  for (std::size_t i = 1; i < size; ++i) {
    const LineEdit edit = editLine(line, screen, static_cast<char32_t>(data[i]));
    if (edit == LineEdit::ended) {
      if (line.size() > maxInputLineLength + 2 || line.substr(line.size() - 2) != U"\r\n") __builtin_trap();
      line.clear();
    } else if (line.size() > maxInputLineLength) {
      __builtin_trap();
    }
  }
  return 0;
}
