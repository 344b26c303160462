// Shared pieces of the fuzz targets: arbitrary bytes as a key stream, and
// the properties every run must keep.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/scripted_keys.h"
#include "common/vt/screen_renderer.h"

namespace common::fuzz {

// Bytes as keys: UTF-8 characters are typed as they are; a NUL byte makes
// the next character the scan code of a key without a character code, and
// 0x03 is Ctrl-Break. The stream's end ends the program, which bounds every
// run by the number of keys.
inline ScriptedKeys keysFromBytes(const std::uint8_t* data, std::size_t size) {
  ScriptedKeys keys;
  const Text text = fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0 && i + 1 < text.size()) {
      keys.add(Key::extended(static_cast<std::uint8_t>(text[++i] & 0xFF)));
    } else if (text[i] == 3) {
      keys.add(Key::breakKey());
    } else {
      keys.add(Key::character(text[i]));
    }
  }
  return keys;
}

// The screen holds only printable characters and the cursor stays on it.
inline void checkScreen(const Screen& screen) {
  for (int y = 1; y <= screenRows; ++y)
    for (int x = 1; x <= screenColumns; ++x)
      if (!isPrintable(screen.cell(x, y).ch)) std::abort();
  if (screen.whereX() < 1 || screen.whereX() > screenColumns || screen.whereY() < 1 || screen.whereY() > screenRows)
    std::abort();
}

// The printed stream is UTF-8 text whose only control characters are the
// CR LF line ends.
inline void checkPrinted(std::string_view utf8) {
  for (char32_t c : fromUtf8(utf8))
    if (!isPrintable(c) && c != U'\r' && c != U'\n') std::abort();
}

inline void checkExitCode(int code, std::initializer_list<int> allowed) {
  for (int a : allowed)
    if (code == a) return;
  std::abort();
}

// The bytes a terminal receives hold no control character but CR, LF and
// the renderer's own CSI sequences (ESC [ parameters final byte): nothing
// typed can reach the terminal as a control.
inline void checkTerminalBytes(std::string_view bytes) {
  const Text text = fromUtf8(bytes);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == 0x1B) {
      if (i + 1 >= text.size() || text[i + 1] != U'[') std::abort();
      std::size_t j = i + 2;
      while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';' || text[j] == U'?')) ++j;
      if (j >= text.size() || text[j] < 0x40 || text[j] > 0x7E) std::abort();
      i = j;
    } else if (c != U'\r' && c != U'\n' && !isPrintable(c)) {
      std::abort();
    }
  }
}

// Draws every present as a real terminal would get it, and checks the bytes.
class CheckedTerminal : public Terminal {
 public:
  void present(Screen& screen) override { checkTerminalBytes(renderer_.render(screen)); }

 private:
  vt::ScreenRenderer renderer_;
};

// Runs a whole program on the key stream and checks every property: an
// exit code it may end with, a sound screen, clean terminal bytes, a clean
// printed stream.
template <typename Program>
int runProgram(const std::uint8_t* data, std::size_t size, bool mayPrint) {
  ScriptedKeys keys = keysFromBytes(data, size);
  CheckedTerminal terminal;
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  Program program(console);
  const int code = program.run();
  checkExitCode(code, {0, errorMalformedNumber, errorOverflow, inputEndedExitCode, 255});
  checkScreen(console.screen());
  if (!mayPrint && !printer.jobs.empty()) std::abort();
  for (const auto& job : printer.jobs) checkPrinted(job->text);
  return 0;
}

}  // namespace common::fuzz
