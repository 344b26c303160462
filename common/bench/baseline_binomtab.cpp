// The bare loop that the command line `binomtab --csv N P` is measured
// against: the program's own distribution of every k (the same computation
// in the extended real) and its digit finder (10 significant digits), the
// rows laid out by hand as the program lays them out. No console, no CSV
// writer, no argument checks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/binomial_test.h"
#include "common/csv_writer.h"

namespace {

void appendRow(std::string& out, unsigned k, long double point, long double atMost, long double atLeast) {
  out += std::to_string(k);
  for (const long double value : {point, atMost, atLeast}) {
    out += ',';
    out += common::quickSignificantDigits(value, 10, '.');
  }
  out += "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const auto n = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const long double p = std::strtold(argv[2], nullptr);
  const common::BinomialDistribution d = common::binomialDistribution(n, p);
  std::string out = "k,P(X=k),P(X<=k),P(X>=k)\r\n";
  for (unsigned k = 0; k <= n; ++k) {
    appendRow(out, k, d.point[k], d.atMost[k], d.atLeast[k]);
    if (out.size() >= 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
