// The bare loop that the command line `binomtab --csv N P` is measured
// against: the same start value and recurrence in the extended real, the
// same rows, their digits from printf (10 significant ones) laid out as
// the program lays them out. No console, no table, no checks.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Ten significant digits: fixed notation from 1E-4 to below 10^10, else
// one digit before the point and an exponent of at least two digits.
void appendSignificant(std::string& out, long double value) {
  char text[40];
  const int length = std::snprintf(text, sizeof text, "%.9LE", value);  // d.dddddddddE+xx
  const char* e = text + 11;
  const int power = std::atoi(e + 1);
  if (power < -4 || power >= 10) {
    out.append(text, static_cast<std::size_t>(length));
    return;
  }
  const char digits[10] = {text[0], text[2], text[3], text[4], text[5], text[6], text[7], text[8], text[9], text[10]};
  if (power < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-power - 1), '0');
    out.append(digits, 10);
  } else {
    out.append(digits, static_cast<std::size_t>(power) + 1);
    if (power < 9) {
      out += '.';
      out.append(digits + power + 1, static_cast<std::size_t>(9 - power));
    }
  }
}

void printRow(unsigned k, long double b, long double f) {
  std::string row = std::to_string(k);
  row += ',';
  appendSignificant(row, b);
  row += ',';
  appendSignificant(row, f);
  row += "\r\n";
  std::fputs(row.c_str(), stdout);
}

}  // namespace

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
  std::fputs("k,B,F\r\n", stdout);
  printRow(start, b, f);
  for (unsigned k = start; k < n; ++k) {
    b = (p / q * (static_cast<long double>(n - k) / (k + 1))) * b;
    f += b;
    printRow(k + 1, b, f);
    if (f > 0.99995L) break;  // the table closes here (or reaches k = n)
  }
  return 0;
}
