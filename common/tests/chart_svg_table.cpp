// The SVG charts of a table of command-line runs, as the programs write
// them to their files: standard output gets each run's exit code, its
// messages and the file. The native build and the web build (run by
// Node.js, the file in its in-memory file system) must write the same
// bytes: one chart drawing for both editions.
#include <cstdio>
#include <string>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/testing/command_line_run.h"
#include "heiltest/heiltest.h"
#include "stichsim/stichsim.h"

namespace {

std::string readFile(const char* path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

template <typename Program>
void runOne(const char* name, const common::CommandLineDefinition& definition, std::vector<const char*> args) {
  const char* file = "/tmp/chart_svg_table.svg";
  std::remove(file);
  std::vector<const char*> all{"--grafik", file};
  all.insert(all.end(), args.begin(), args.end());
  const auto result = common::testing::runCommandLine<Program>(definition, all);
  std::printf("== %s", name);
  for (const char* arg : args) std::printf(" %s", arg);
  std::printf(" ==\nexit code %d\n%s", result.code, result.err.c_str());
  const std::string svg = readFile(file);
  std::fwrite(svg.data(), 1, svg.size(), stdout);
}

}  // namespace

int main() {
  runOne<binomtab::Binomtab>("binomtab", binomtab::commandLineDefinition, {"20", "0.5"});
  runOne<binomtab::Binomtab>("binomtab", binomtab::commandLineDefinition, {"300", "0.03"});
  runOne<heiltest::Heiltest>("heiltest", heiltest::commandLineDefinition, {"10", "12", "8", "0.05"});
  runOne<stichsim::Stichsim>("stichsim", stichsim::commandLineDefinition,
                             {"--seed", "7", "--ho", "p = 0.5", "--h1", "p > 0.5", "50", "0.5", "200"});
  return 0;
}
