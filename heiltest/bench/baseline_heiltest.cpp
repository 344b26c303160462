// The bare loop that the command line `heiltest N1 N2 W GRENZE` is
// measured against: the same start product with decimal scaling and the
// same recurrence on the same 6-byte real (so that it stops at the same
// line), the lines printed by printf. No console, no checks.
#include <cstdio>
#include <cstdlib>

#include "heiltest/six_byte_real.h"

using heiltest::SixByteReal;

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto real = [](const char* arg) { return SixByteReal::fromDecimal(common::fromUtf8(arg)); };
  const SixByteReal n1 = real(argv[1]), n2 = real(argv[2]), w = real(argv[3]), bound = real(argv[4]);
  const SixByteReal one{1}, ten{10}, zero{}, scaleThreshold = real("1E-30"), printThreshold = real("4E-5");
  SixByteReal numerator = w < n1 ? n2 : (n1 + n2) - w, denominator = n1 + n2, point = one, scale{};
  const int factors = w < n1 ? w.trunc() : n1.trunc();
  for (int i = 1; i <= factors; ++i) {
    point = (point * numerator) / denominator;
    numerator = numerator - one;
    denominator = denominator - one;
    while (point < scaleThreshold) scale = scale + one, point = point * ten;
  }
  SixByteReal sum = point, x{};
  const auto line = [&] {
    if (sum > printThreshold)
      std::printf("P(X <= %2d) = %5.2f%%\n", x.trunc(),
                  static_cast<double>(SixByteReal{(sum * SixByteReal{10000}).round()}.toLongDouble()) / 100);
  };
  line();
  do {
    x = x + one;
    point = ((((w - x) + one) * point) * ((n1 - x) + one)) / (((n2 - w) + x) * x);
    sum = sum + point;
    while (point > scaleThreshold && scale > zero) point = point / ten, sum = sum / ten, scale = scale - one;
    line();
  } while (!(x == n1 || x == w || sum >= bound));
  return 0;
}
