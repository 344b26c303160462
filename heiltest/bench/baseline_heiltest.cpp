// The bare loop that the command line `heiltest N1 N2 W GRENZE` is
// measured against: the same start product with decimal scaling and the
// same recurrence on the same 6-byte real (so that it stops at the same
// line), its arithmetic compiled into the loop, the lines formatted by
// hand into one buffer. No console, no checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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
  std::string out;
  // "P(X <= xx) = pp.pp%": the percentage in hundredths, rounded.
  const auto appendNumber = [&](long value, int width) {
    char digits[24];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + value % 10), value /= 10;
    while (value != 0);
    for (int i = n; i < width; ++i) out += ' ';
    while (n > 0) out += digits[--n];
  };
  const SixByteReal tenThousand{10000};
  const auto line = [&] {
    if (!(sum > printThreshold)) return;
    const long hundredths = (sum * tenThousand).round();
    out += "P(X <= ";
    appendNumber(x.trunc(), 2);
    out += ") = ";
    appendNumber(hundredths / 100, 2);
    out += '.';
    out += static_cast<char>('0' + hundredths / 10 % 10);
    out += static_cast<char>('0' + hundredths % 10);
    out += "%\n";
  };
  line();
  do {
    x = x + one;
    point = ((((w - x) + one) * point) * ((n1 - x) + one)) / (((n2 - w) + x) * x);
    sum = sum + point;
    while (point > scaleThreshold && scale > zero) point = point / ten, sum = sum / ten, scale = scale - one;
    line();
  } while (!(x == n1 || x == w || sum >= bound));
  for (std::string_view rest = out; !rest.empty();) {
    const ssize_t n = ::write(1, rest.data(), rest.size());
    if (n <= 0) return 1;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
