#include "text.h"

#include <cstdio>
#include <cstdlib>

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

std::string toUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t ch : text) appendUtf8(out, ch);
  return out;
}

Text fromUtf8(std::string_view utf8) {
  Text out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t ch = 0;
    char32_t minimum = 0;
    if ((b0 & 0xE0) == 0xC0) {
      extra = 1, ch = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, ch = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, ch = b0 & 0x07, minimum = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + extra >= utf8.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      ch = (ch << 6) | (b & 0x3F);
    }
    if (!ok || ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch < 0xE000)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(ch);
    i += extra + 1;
  }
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

Text integerToText(std::int64_t n, int width) { return padLeft(fromUtf8(std::to_string(n)), width); }

Text realToText(Extended x, int width, int decimals) { return formatFixed(decimalDigits(x, 18), width, decimals); }

char32_t upperCase(char32_t letter) { return letter >= U'a' && letter <= U'z' ? letter - 32 : letter; }

bool isPrintable(char32_t ch) {
  if (isControl(ch)) return false;
  if (ch >= 0xD800 && ch < 0xE000) return false;
  return ch <= 0x10FFFF && ch != 0xFFFE && ch != 0xFFFF;
}

}  // namespace common
