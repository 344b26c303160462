// The bare loop that the command line `binomtab --csv N P` is measured
// against: the same start value and recurrence in the extended real, the
// same rows, printed by printf. No console, no table, no checks.
#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const unsigned n = static_cast<unsigned>(std::atoi(argv[1]));
  const long double p = std::strtold(argv[2], nullptr), q = 1 - p;
  unsigned start = 0;
  long double b;
  if (std::fabs(n * std::log(q)) < 1415) {
    b = std::exp(n * std::log(q));
  } else {
    const long double mu = n * p, s = std::sqrt(mu * q);
    start = static_cast<unsigned>(std::nearbyint(s >= 2 ? mu - 5 * s : mu - 20));
    const unsigned k = start, m = n - k > k ? n - k : k, r = n - m;
    const long double f = n - k > k ? q : p;
    b = 1;
    for (unsigned i = 1; i <= r; ++i) b = (m + i) * b / i * p * q;
    for (unsigned i = 1; i <= m - r; ++i) b *= f;
  }
  // F holds the probabilities below the start, summed downwards until
  // they no longer count.
  long double f = b;
  for (long double t = b, j = start; j > 0; --j) {
    t = (q / p * (j / (n - j + 1))) * t;
    f += t;
    if (t < 1e-25L * f) break;
  }
  std::printf("k,B,F\r\n%u,%.9LE,%.9LE\r\n", start, b, f);
  for (unsigned k = start; k < n; ++k) {
    b = (p / q * (static_cast<long double>(n - k) / (k + 1))) * b;
    f += b;
    std::printf("%u,%.9LE,%.9LE\r\n", k + 1, b, f);
    if (f > 0.99995L) break;  // the table closes here (or reaches k = n)
  }
  return 0;
}
