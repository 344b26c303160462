// Arbitrary 6-byte operands through the four operations, and arbitrary
// decimal text through the conversion, each checked against the exact
// reference: correctly rounded, flushed to zero or overflowing exactly
// where they must.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "heiltest/six_byte_real.h"
#include "heiltest/tests/exact_reference.h"

namespace {

using heiltest::SixByteReal;
namespace ref = heiltest::reference;

// An empty fault means the check passed. Otherwise the trap ends the process, so that the fuzzer
// keeps the input.
void require(const std::string& fault, const char* what) {
  if (fault.empty()) return;
  std::fprintf(stderr, "%s: %s\n", what, fault.c_str());
  __builtin_trap();
}

SixByteReal operand(const std::uint8_t* data) {
  SixByteReal::Bytes bytes;
  for (int i = 0; i < 6; ++i) bytes[i] = data[i];
  return SixByteReal::fromBytes(bytes);
}

// Reads twelve bytes, six for each operand; the caller has checked the size.
void checkArithmetic(const std::uint8_t* data) {
  const SixByteReal a = operand(data);
  const SixByteReal b = operand(data + 6);
  const ref::Dyadic ea = ref::exact(a), eb = ref::exact(b);
  require(ref::checkRounded(ref::sum(ea, eb), ref::outcomeOf([&] { return a + b; })), "sum");
  require(ref::checkRounded(ref::sum(ea, ref::negate(eb)), ref::outcomeOf([&] { return a - b; })), "difference");
  require(ref::checkRounded(ref::product(ea, eb), ref::outcomeOf([&] { return a * b; })), "product");
  // Kept as an outcome because a zero divisor must give error 200, which has no exact quotient to
  // compare with.
  const ref::Outcome quotient = ref::outcomeOf([&] { return a / b; });
  if (b.isZero()) {
    if (quotient.error != 200) __builtin_trap();
  } else {
    // The divisor is passed as a magnitude, so its sign moves to the numerator: 6 / -2 is checked
    // as -6 / 2.
    require(ref::checkRounded(b.isNegative() ? ref::negate(ea) : ea, ref::magnitudeOf(eb), quotient), "quotient");
  }
  const auto order = a <=> b;
  const ref::Dyadic difference = ref::sum(ea, ref::negate(eb));
  // The sign of the exact difference gives the expected order: for 1 and 3 it is -2, hence -1.
  const int expected = difference.magnitude.isZero() ? 0 : difference.negative ? -1 : 1;
  if ((order < 0 ? -1 : order > 0 ? 1 : 0) != expected) __builtin_trap();
}

// digits "E" exponent, from the bytes: up to 30 digits, exponent -80 .. 80.
void checkDecimal(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  // The remainder 0 .. 160 is shifted to -80 .. 80.
  const int power10 = static_cast<int>(data[0] % 161) - 80;
  const bool negative = (data[1] & 1) != 0;
  std::string digits;
  ref::Big value;
  for (std::size_t i = 2; i < size && digits.size() < 30; ++i) {
    const int d = data[i] % 10;
    digits.push_back(static_cast<char>('0' + d));
    value = value * ref::Big(10) + ref::Big(static_cast<std::uint64_t>(d));
  }
  if (digits.empty()) return;
  const std::string text = (negative ? "-" : "") + digits + "E" + std::to_string(power10);
  // The reference is a fraction, so that a negative power of ten stays exact in the denominator.
  // The bytes 78, 1, 5, 7 give the text -57E-2 and the fraction -57 / 100.
  ref::Quotient q{{negative, value, 0}, ref::dyadic(false, 1, 0)};
  if (power10 >= 0)
    q.num.magnitude = value * ref::Big::power(10, power10);
  else
    q.den.magnitude = ref::Big::power(10, -power10);
  require(
      ref::checkRounded(q.num, q.den, ref::outcomeOf([&] { return SixByteReal::fromDecimal(common::fromUtf8(text)); })),
      text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte selects the check and is not part of its data; arithmetic therefore needs 1 +
  // 12 bytes, and shorter inputs are passed over.
  if (data[0] % 2 == 0) {
    if (size >= 13) checkArithmetic(data + 1);
  } else {
    checkDecimal(data + 1, size - 1);
  }
  return 0;
}
