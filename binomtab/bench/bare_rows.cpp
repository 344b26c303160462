// The practical limit of the table: a bare loop that computes the rows of
// n = 65534, p = 0.5 from five standard deviations below the mean with the
// same recurrence and prints them, with nothing else.
#include <cmath>
#include <cstdio>

int main() {
  const unsigned n = 65534;
  const long double p = 0.5L, q = 1 - p;
  const long double mu = n * p, s = std::sqrt(mu * q);
  const unsigned start = static_cast<unsigned>(std::lround(mu - 5 * s));
  // B(n,p;start) as a running product, F as the sum of the terms below.
  long double b = 1;
  for (unsigned i = 1; i <= start; ++i) b = static_cast<long double>(n - start + i) * b / i * p * q;
  for (unsigned i = 1; i <= n - 2 * start; ++i) b *= q;
  long double f = b, term = b;
  for (unsigned j = start; j > 0 && term >= 1e-30L * f; --j) {
    term = q / p * (static_cast<long double>(j) / (n - j + 1)) * term;
    f += term;
  }
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  std::printf("%32u      %.4Lf      %.4Lf\r\n", start, b, f);
  for (unsigned k = start; k < n && f <= 0.99995L; ++k) {
    b = p / q * (static_cast<long double>(n - k) / (k + 1)) * b;
    f += b;
    std::printf("%32u%12.4Lf%12.4Lf\r\n", k + 1, b, f);
  }
  return 0;
}
