#include "text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace common {

void appendUtf8(std::string& out, char32_t ch) {
  if (ch >= 0xD800 && ch < 0xE000) ch = 0xFFFD;
  if (ch > 0x10FFFF) ch = 0xFFFD;
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

void appendUtf8(std::string& out, TextView text) {
  appendUtf8(out, text.size(), [text](std::size_t i) { return text[i]; });
}

std::string toUtf8(TextView text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

Utf8Decoder::Step Utf8Decoder::feed(unsigned char byte) {
  if (needed_ == 0) {
    if (byte < 0x80) {
      value_ = byte;
      return Step::done;
    }
    if (byte >= 0xC2 && byte <= 0xDF)
      value_ = byte & 0x1F, needed_ = 1;
    else if (byte >= 0xE0 && byte <= 0xEF)
      value_ = byte & 0x0F, needed_ = 2;
    else if (byte >= 0xF0 && byte <= 0xF4)
      value_ = byte & 0x07, needed_ = 3;
    else
      return Step::invalid;
    length_ = 1;
    return Step::more;
  }
  // The second byte of some leads has a narrower range: no overlong forms,
  // no surrogates, nothing beyond U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (length_ == 1) {
    if (value_ == 0x0 && needed_ == 2) low = 0xA0;   // E0
    if (value_ == 0xD && needed_ == 2) high = 0x9F;  // ED
    if (value_ == 0x0 && needed_ == 3) low = 0x90;   // F0
    if (value_ == 0x4 && needed_ == 3) high = 0x8F;  // F4
  }
  if (byte < low || byte > high) {
    needed_ = 0;
    return Step::broken;
  }
  value_ = (value_ << 6) | (byte & 0x3F);
  ++length_;
  return --needed_ == 0 ? Step::done : Step::more;
}

Text fromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  Utf8Decoder decoder;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    Utf8Decoder::Step step = decoder.feed(byte);
    if (step == Utf8Decoder::Step::broken) {
      out.push_back(0xFFFD);
      step = decoder.feed(byte);
    }
    if (step == Utf8Decoder::Step::done)
      out.push_back(decoder.value());
    else if (step == Utf8Decoder::Step::invalid)
      out.push_back(0xFFFD);
  }
  if (decoder.pending()) out.push_back(0xFFFD);
  return out;
}

DecimalDigits decimalDigits(Extended value, int significant) {
  DecimalDigits d;
  d.negative = value < 0;
  if (value == 0) {
    d.digits = "0";
    d.exponent10 = 1;
    return d;
  }
#if !STATS_HARDWARE_EXTENDED
  value.decimalDigits(significant, d.digits, d.exponent10);
  return d;
#else
  // "%.*Le" rounds correctly to the requested number of significant digits.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, value < 0 ? -value : value);
  const std::string s = buffer;
  const auto e = s.find('e');
  if (e == std::string::npos) {  // inf or nan: no digits to show
    d.digits = "0";
    d.exponent10 = 1;
    return d;
  }
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] >= '0' && s[i] <= '9') d.digits.push_back(s[i]);
  d.exponent10 = std::atoi(s.c_str() + e + 1) + 1;
  return d;
#endif
}

Text padLeft(TextView text, int width) {
  Text out;
  if (width > 0 && text.size() < static_cast<std::size_t>(width))
    out.assign(static_cast<std::size_t>(width) - text.size(), U' ');
  out.append(text);
  return out;
}

Text formatFixed(const DecimalDigits& value, int width, int decimals) {
  if (decimals < 0) decimals = 0;
  // Digit at position i (i = 0 is the units digit, negative are decimals)
  // of the magnitude 0.d1d2... x 10^exponent10.
  const int e = value.exponent10;
  auto digitAt = [&](int position) -> int {
    const int index = e - 1 - position;  // index into digits
    if (index < 0 || index >= static_cast<int>(value.digits.size())) return 0;
    return value.digits[static_cast<std::size_t>(index)] - '0';
  };
  const int highest = e > 1 ? e - 1 : 0;
  std::string shown;  // digits from `highest` down to -decimals
  for (int pos = highest; pos >= -decimals; --pos) shown.push_back(static_cast<char>('0' + digitAt(pos)));
  if (digitAt(-decimals - 1) >= 5) {
    int i = static_cast<int>(shown.size()) - 1;
    while (i >= 0 && shown[static_cast<std::size_t>(i)] == '9') shown[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0)
      ++shown[static_cast<std::size_t>(i)];
    else
      shown.insert(shown.begin(), '1');
  }
  std::string out;
  if (value.negative) out.push_back('-');
  const std::size_t intDigits = shown.size() - static_cast<std::size_t>(decimals);
  std::size_t first = 0;  // drop leading zeros of the integer part, keep one
  while (first + 1 < intDigits && shown[first] == '0') ++first;
  out.append(shown, first, intDigits - first);
  if (decimals > 0) {
    out.push_back('.');
    out.append(shown, intDigits, std::string::npos);
  }
  return padLeft(fromUtf8(out), width);
}

namespace {

// `digits` (ASCII) right-aligned in `width`, appended to `out`.
void appendPadded(Text& out, std::string_view digits, int width) {
  const std::size_t blanks = width > 0 && digits.size() < static_cast<std::size_t>(width)
                                 ? static_cast<std::size_t>(width) - digits.size()
                                 : 0;
  const std::size_t at = out.size();
  out.resize(at + blanks + digits.size(), U' ');
  char32_t* next = out.data() + at + blanks;
  for (const char c : digits) *next++ = static_cast<char32_t>(static_cast<unsigned char>(c));
}

__extension__ typedef unsigned __int128 Wide;

// The magnitude times 10^decimals rounded half up, read straight off the
// 64-bit significand. Taking the value to 18 significant digits first, as
// realToText does, gives the same result everywhere but right below a
// rounding boundary (a half of the last shown decimal): there the 18 digits
// may round up onto the boundary, and the shown decimal with them. Those
// values, and those outside the range where the 18 digits reach one decimal
// beyond the shown ones, answer false and take the long way.
bool scaledFixed(Extended magnitude, int decimals, std::uint64_t& scaled) {
  static constexpr std::uint64_t powers[] = {1, 10, 100, 1000, 10000};
#if STATS_HARDWARE_EXTENDED
  if (std::endian::native != std::endian::little) return false;  // the layout read below
#endif
  if (decimals < 0 || decimals > 4 || !(magnitude < 0x1p40L)) return false;  // also inf and nan
  if (magnitude < 0x1p-20L) {                                                // below 10^-6: far below the first half
    scaled = 0;
    return true;
  }
  // The x87 format: the 64-bit significand with its leading 1, then the
  // sign and the exponent biased by 16383 (the value is normal here).
#if STATS_HARDWARE_EXTENDED
  std::uint64_t significand = 0;
  std::uint16_t signAndExponent = 0;
  std::memcpy(&significand, &magnitude, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const unsigned char*>(&magnitude) + sizeof significand,
              sizeof signAndExponent);
#else
  const std::uint64_t significand = magnitude.significand();
  const std::uint16_t signAndExponent = magnitude.signExponent();
#endif
  const int shift = 16383 + 63 - (signAndExponent & 0x7FFF);  // magnitude = significand * 2^-shift, 24..83
  const Wide product = static_cast<Wide>(significand) * powers[decimals];
  const Wide one = static_cast<Wide>(1) << shift;
  const Wide rest = product & (one - 1);
  const Wide half = one >> 1;
  // Half a unit of the 18th digit is below magnitude * 5e-18, in these
  // units below significand * 5e-14 (times 10^decimals <= 10^4); the margin
  // significand / 2^39 is 36 times that.
  const Wide distance = rest >= half ? rest - half : half - rest;
  if (distance <= (significand >> 39) + 1) return false;
  scaled = static_cast<std::uint64_t>(product >> shift) + (rest >= half ? 1 : 0);
  return true;
}

}  // namespace

void appendIntegerText(Text& out, std::int64_t n, int width) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
  appendPadded(out, std::string_view(buffer, static_cast<std::size_t>(end - buffer)), width);
}

Text integerToText(std::int64_t n, int width) {
  Text out;
  appendIntegerText(out, n, width);
  return out;
}

void appendRealText(Text& out, Extended x, int width, int decimals) {
  std::uint64_t scaled = 0;
  if (scaledFixed(std::fabs(x), decimals, scaled)) {
    // sign, integer part, point, decimals: the layout formatFixed gives
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* begin = end;
    for (int i = 0; i < decimals; ++i, scaled /= 10) *--begin = static_cast<char>('0' + scaled % 10);
    if (decimals > 0) *--begin = '.';
    do {
      *--begin = static_cast<char>('0' + scaled % 10);
      scaled /= 10;
    } while (scaled > 0);
    if (x < 0) *--begin = '-';
    appendPadded(out, std::string_view(begin, static_cast<std::size_t>(end - begin)), width);
    return;
  }
  out += formatFixed(decimalDigits(x, 18), width, decimals);
}

Text realToText(Extended x, int width, int decimals) {
  Text out;
  appendRealText(out, x, width, decimals);
  return out;
}

char32_t upperCase(char32_t letter) { return letter >= U'a' && letter <= U'z' ? letter - 32 : letter; }

bool isPrintable(char32_t ch) {
  if (isControl(ch)) return false;
  if (ch >= 0xD800 && ch < 0xE000) return false;
  return ch <= 0x10FFFF && ch != 0xFFFE && ch != 0xFFFF;
}

}  // namespace common
