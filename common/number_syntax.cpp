/*
 * Reads number tokens from left to right and accepts them only if the index reaches the end, so
 * trailing characters make them malformed. parseInteger() checks and converts in one pass; for
 * reals, isRealSyntax() only checks and realValue() only converts, so the check comes first.
 */
#include "number_syntax.h"

#include <cstdlib>
#include <string>

namespace common {

std::optional<std::int32_t> parseInteger(TextView token) {
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == U'+' || token[i] == U'-')) negative = token[i++] == U'-';
  std::uint64_t magnitude = 0;
  if (i < token.size() && token[i] == U'$') {
    ++i;
    if (i == token.size()) return std::nullopt;
    for (; i < token.size(); ++i) {
      const char32_t c = token[i];
      int digit;
      if (c >= U'0' && c <= U'9')
        digit = static_cast<int>(c - U'0');
      else if (c >= U'A' && c <= U'F')
        digit = static_cast<int>(c - U'A' + 10);
      else if (c >= U'a' && c <= U'f')
        digit = static_cast<int>(c - U'a' + 10);
      else
        return std::nullopt;
      magnitude = magnitude * 16 + static_cast<unsigned>(digit);
      // Testing after each digit keeps the 64-bit magnitude from wrapping, however long the token
      // is.
      if (magnitude > 0xFFFFFFFFULL) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(magnitude);
    // Unsigned negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  if (i == token.size()) return std::nullopt;
  for (; i < token.size(); ++i) {
    const char32_t c = token[i];
    if (c < U'0' || c > U'9') return std::nullopt;
    magnitude = magnitude * 10 + (c - U'0');
    // This bound admits 2147483648 for the lowest negative value; without a minus sign the test
    // after the loop rejects it.
    if (magnitude > 2147483648ULL) return std::nullopt;
  }
  if (!negative && magnitude > 2147483647ULL) return std::nullopt;
  // Negated in 64 bits, because 2147483648 does not fit a 32-bit signed integer.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
}

bool isRealSyntax(TextView token) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < token.size() && token[i] >= U'0' && token[i] <= U'9') ++i;
    // Requiring progress is what rejects ".5", "1." and "1E".
    return i > start;
  };
  if (i < token.size() && (token[i] == U'+' || token[i] == U'-')) ++i;
  if (!digits()) return false;
  if (i < token.size() && token[i] == U'.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < token.size() && (token[i] == U'E' || token[i] == U'e')) {
    ++i;
    if (i < token.size() && (token[i] == U'+' || token[i] == U'-')) ++i;
    if (!digits()) return false;
  }
  return i == token.size();
}

Extended realValue(TextView token) {
  return decimalToExtended(toUtf8(token));
}

}  // namespace common
