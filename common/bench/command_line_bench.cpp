// The command-line modes as whole processes, piped, against bare loops
// that compute and print the same rows (their output checked against the
// program's first), interleaved. Run by hand, not by ctest:
//   build/default/common/command_line_bench [--rounds=N] [--only=TEXT] [--seed=N]
#include "common/bench/process_run.h"

int main(int argc, char** argv) {
  const bench::Options options = bench::parseOptions(argc, argv, 30);
  using bench::ProcessCase;
  const std::vector<ProcessCase> cases = {
      ProcessCase("bare loop 65534 0.5", {BASELINE_BINOMTAB, "65534", "0.5"}),
      ProcessCase("binomtab --csv 65534 0.5", {BINOMTAB, "--csv", "65534", "0.5"}).against("bare loop 65534 0.5"),
      ProcessCase("bare loop 32767 32767 32767 1", {BASELINE_HEILTEST, "32767", "32767", "32767", "1"}),
      ProcessCase("heiltest 32767 32767 32767 1", {HEILTEST, "32767", "32767", "32767", "1"})
          .against("bare loop 32767 32767 32767 1"),
  };
  for (std::size_t i = 0; i < cases.size(); i += 2)
    bench::requireSameOutput(cases[i + 1].name, bench::requireNormalEnd(cases[i + 1]).output,
                             bench::requireNormalEnd(cases[i]).output);
  std::printf("the bare loops' output checked against the programs'\n");
  bench::runInterleaved(cases, options);
  return 0;
}
