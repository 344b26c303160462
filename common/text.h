// Texts of the programs: sequences of Unicode characters with a fixed
// capacity, UTF-8 conversion, and the number-to-text conversions of the
// write operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/arith.h"

namespace common {

using Text = std::u32string;
using TextView = std::u32string_view;

// UTF-8 decoded byte by byte, strictly: no overlong form, no surrogate,
// nothing beyond U+10FFFF. A sequence cut short counts as one U+FFFD, and
// the byte that cut it starts what follows.
class Utf8Decoder {
 public:
  enum class Step : std::uint8_t {
    more,     // the sequence needs further bytes
    done,     // value() is the character the byte completed
    invalid,  // the byte starts no sequence: one U+FFFD
    broken    // the sequence before the byte was cut short: one U+FFFD;
              // the byte was not taken and is to be fed again
  };
  Step feed(unsigned char byte);
  char32_t value() const { return value_; }
  // A sequence is begun and not yet complete.
  bool pending() const { return needed_ > 0; }
  // Drops a sequence in progress (it counts as one U+FFFD).
  void reset() { needed_ = 0; }

 private:
  char32_t value_ = 0;
  int needed_ = 0;
  int length_ = 0;
};

// UTF-8 <-> characters. Malformed UTF-8 decodes by Utf8Decoder, U+FFFD in
// place of each broken sequence or stray byte.
Text fromUtf8(std::string_view utf8);
std::string toUtf8(TextView text);
void appendUtf8(std::string& out, char32_t ch);
// The same for each of `count` characters, the i-th being `charAt(i)`: up to
// the first that is not ASCII they go in one piece, a byte each.
template <typename CharAt>
void appendUtf8(std::string& out, std::size_t count, CharAt charAt) {
  const std::size_t at = out.size();
  out.resize(at + count);
  char* ascii = out.data() + at;
  std::size_t i = 0;
  for (; i < count && charAt(i) < 0x80; ++i) *ascii++ = static_cast<char>(charAt(i));
  if (i == count) return;
  out.resize(at + i);
  for (; i < count; ++i) appendUtf8(out, static_cast<char32_t>(charAt(i)));
}
void appendUtf8(std::string& out, TextView text);

// A text variable with a capacity counted in characters: storing a longer
// text keeps its first characters.
template <std::size_t Capacity>
class BoundedText {
 public:
  static constexpr std::size_t capacity = Capacity;
  BoundedText() = default;
  BoundedText(TextView t) { assign(t); }  // NOLINT: assignment semantics
  BoundedText& operator=(TextView t) {
    assign(t);
    return *this;
  }
  void assign(TextView t) { value_.assign(t.substr(0, Capacity)); }
  void append(TextView t) {
    if (value_.size() < Capacity) value_.append(t.substr(0, Capacity - value_.size()));
  }
  const Text& str() const { return value_; }
  TextView view() const { return value_; }
  operator TextView() const { return value_; }  // NOLINT: reads like a text
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  void clear() { value_.clear(); }
  // Remove the first `count` characters.
  void dropFront(std::size_t count) { value_.erase(0, count); }

 private:
  Text value_;
};

// A real number as decimal digits: value = 0.d1 d2 d3 ... x 10^exponent10,
// the digits already taken to the precision of the real type.
struct DecimalDigits {
  bool negative = false;
  std::string digits;  // significant digits, the first nonzero unless the value is 0
  int exponent10 = 0;
};

// The decimal digits of an extended real, taken to `significant` digits.
DecimalDigits decimalDigits(Extended value, int significant);

// Fixed notation with `decimals` decimals, right-aligned in `width`: the
// magnitude rounds up when the digit after the last shown decimal is 5 or
// more; "-" for every negative value, also one that shows as zero.
Text formatFixed(const DecimalDigits& value, int width, int decimals);

// Right-align `text` in `width` columns with leading blanks, never cut.
Text padLeft(TextView text, int width);

Text integerToText(std::int64_t n, int width);
// Extended reals are taken to 18 significant digits.
Text realToText(Extended x, int width, int decimals);
// The same texts appended to `out`, for a caller that keeps one text.
void appendIntegerText(Text& out, std::int64_t n, int width);
void appendRealText(Text& out, Extended x, int width, int decimals);

// Only 'a' to 'z' change.
char32_t upperCase(char32_t letter);

// The control characters: C0 (below U+0020), DEL and C1 (U+0080 to U+009F).
constexpr bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch < 0xA0); }

// True for characters that may stand on the screen: no control character,
// no surrogate or value beyond Unicode, no noncharacter U+FFFE or U+FFFF.
bool isPrintable(char32_t ch);

}  // namespace common
