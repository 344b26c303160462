#include "common/visible_text.h"

namespace common {
namespace {

// The caret form of an ASCII control or DEL, or of a printable byte.
void appendAscii(std::string& out, unsigned char c) {
  if (c < 0x20) {
    out += '^';
    out += static_cast<char>(c + 0x40);
  } else if (c == 0x7F) {
    out += "^?";
  } else {
    out += static_cast<char>(c);
  }
}

// The length of the valid UTF-8 sequence at the start of `s` (1 to 4), or
// 0 when it starts with none: no overlong form, no surrogate, nothing
// beyond U+10FFFF.
std::size_t sequenceLength(std::string_view s) {
  const auto byte = [&s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

}  // namespace

std::string visibleText(std::string_view utf8, bool keepLineEnds) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      if (c == '\n' && keepLineEnds)
        out += '\n';
      else
        appendAscii(out, c);
      ++i;
      continue;
    }
    const std::size_t length = sequenceLength(utf8.substr(i));
    if (length == 0) {
      out += "M-";
      appendAscii(out, static_cast<unsigned char>(c - 0x80));
      ++i;
    } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      // A C1 control, U+0080 to U+009F.
      out += "M-";
      appendAscii(out, static_cast<unsigned char>(static_cast<unsigned char>(utf8[i + 1]) - 0x80));
      i += 2;
    } else {
      out.append(utf8.substr(i, length));
      i += length;
    }
  }
  return out;
}

}  // namespace common
