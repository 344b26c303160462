// Arbitrary terminal bytes, cut into reads at arbitrary points with Esc
// timeouts in between: no crash, no sanitizer report, and every key is one
// the console can take (no #0 character that would read as a scan code, no
// surrogate or value beyond Unicode, scan codes only from the known set).
#include <cstddef>
#include <cstdint>

#include "common/vt/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace common;
  if (size == 0) return 0;
  vt::KeyDecoder decoder(data[0] & 1 ? vt::KeyDecoder::LineEnds::stream : vt::KeyDecoder::LineEnds::terminal);
  const std::uint8_t cuts = data[0];
  for (std::size_t i = 1; i < size; ++i) {
    decoder.feed(data[i]);
    if (((cuts >> (i % 8)) & 1) && data[i] % 7 == 0) decoder.timeout();
    while (decoder.hasKey()) {
      const Key key = decoder.take();
      if (key.kind == Key::Kind::character) {
        if (key.ch == 0 || key.ch > 0x10FFFF || (key.ch >= 0xD800 && key.ch < 0xE000)) __builtin_trap();
      } else if (key.kind == Key::Kind::extended) {
        const auto c = key.scanCode;
        using namespace scan;
        const bool known = c == shiftTab || (c >= f1 && c <= f10) || c == home || c == up || c == pageUp || c == left ||
                           c == right || c == end || c == down || c == pageDown || c == insert || c == del ||
                           c == f11 || c == f12;
        if (!known) __builtin_trap();
      } else if (key.kind == Key::Kind::endOfInput) {
        __builtin_trap();
      }
    }
  }
  decoder.timeout();
  if (decoder.waiting()) __builtin_trap();
  return 0;
}
