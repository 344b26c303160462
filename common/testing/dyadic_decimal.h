// Exact decimal texts of binary fractions m x 2^e, for tables of awkward
// inputs to the decimal scanners: computed in decimal (base 10^9 limbs),
// sharing nothing with the binary arithmetic they check; and the numbers
// a hair below and above them, written with many more digits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace common::testing {

__extension__ using DyadicSignificand = unsigned __int128;

// m x 2^e (m > 0) written as "DIGITS" or "DIGITSe-K" (m x 5^-e x 10^e for e < 0).
inline std::string dyadicDecimal(DyadicSignificand m, int e) {
  std::vector<std::uint32_t> limbs{static_cast<std::uint32_t>(m % 1'000'000'000)};
  for (DyadicSignificand rest = m / 1'000'000'000; rest != 0; rest /= 1'000'000'000)
    limbs.push_back(static_cast<std::uint32_t>(rest % 1'000'000'000));
  // Times 2^e or 5^-e, in factors of at most 2^30 or 5^13.
  for (int count = e >= 0 ? e : -e; count > 0;) {
    const int step = std::min(count, e >= 0 ? 30 : 13);
    std::uint64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= e >= 0 ? 2 : 5;
    count -= step;
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t v = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(v % 1'000'000'000);
      carry = v / 1'000'000'000;
    }
    for (; carry != 0; carry /= 1'000'000'000) limbs.push_back(static_cast<std::uint32_t>(carry % 1'000'000'000));
  }
  std::string digits = std::to_string(limbs.back());
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    const std::string part = std::to_string(limbs[i]);
    digits += std::string(9 - part.size(), '0') + part;
  }
  return e >= 0 ? digits : digits + "e" + std::to_string(e);
}

// The text's number minus 10^-(its last place + extra): the last digit one
// less, then `extra` nines. For a text of dyadicDecimal with m > 0.
inline std::string justBelow(const std::string& text, int extra) {
  const auto e = text.find('e');
  std::string digits = text.substr(0, e);
  const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  std::size_t i = digits.size();
  while (digits[--i] == '0') digits[i] = '9';
  --digits[i];
  return digits + std::string(static_cast<std::size_t>(extra), '9') + "e" + std::to_string(exponent - extra);
}

// The text's number plus 10^-(its last place + extra).
inline std::string justAbove(const std::string& text, int extra) {
  const auto e = text.find('e');
  const int exponent = e == std::string::npos ? 0 : std::stoi(text.substr(e + 1));
  return text.substr(0, e) + std::string(static_cast<std::size_t>(extra - 1), '0') + "1e" +
         std::to_string(exponent - extra);
}

}  // namespace common::testing
