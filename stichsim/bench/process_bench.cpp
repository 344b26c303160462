// The whole stichsim process for 65,535 samples of n = 250 (seed 7, 337
// pages): piped and drawn on a terminal, against a bare loop that prints
// exactly the same (checked before the rounds), and 2,000 samples on a
// terminal with a key every 10 or 100 ms, as a person types (with --long
// all 65,535 too); all cases interleaved. Options: --rounds=N --only=TEXT
// --seed=N --long.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/bench/process_run.h"

namespace {

// The program measured: STICHSIM_UNDER_TEST names another build of it.
std::string program() {
  const char* other = std::getenv("STICHSIM_UNDER_TEST");
  return other ? other : PROGRAM;
}

// The dialog for `samples` samples, its lines ended by `end`.
std::string dialog(int samples, const char* end) {
  const std::string answers[] = {"Ho", "H1", "5 %", "250", "0.5", std::to_string(samples), "B"};
  std::string keys;
  for (const std::string& answer : answers) keys += answer + end;
  return keys;
}

std::size_t prompts(const std::string& record) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = record.find("Bitte Taste", at)) != std::string::npos; ++at) ++count;
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::parseOptions(argc, argv, 9);
  using bench::ProcessCase;
  const std::vector<std::string> withSeed = {program(), "--seed", "7"};
  // A key for every page break, one per line.
  std::string keys = dialog(65535, "\n");
  for (int i = 0; i < 400; ++i) keys += " \n";
  const ProcessCase bare("bare loop piped", {BARE_LOOP});
  const ProcessCase piped = ProcessCase("piped", withSeed, keys + "n\n").against(bare.name);
  const ProcessCase bareOnTerminal = ProcessCase("bare loop on a terminal", {BARE_LOOP}).on(true);

  const std::string record = bench::requireNormalEnd(piped).output;
  bench::requireSameOutput("piped", record, bench::requireNormalEnd(bare).output);
  bench::requireSameOutput("on a terminal", record, bench::requireNormalEnd(bareOnTerminal).output);
  std::string fewKeys = dialog(2000, "\n");
  for (int i = 0; i < 40; ++i) fewKeys += " \n";
  const std::size_t fewPrompts = prompts(bench::requireNormalEnd(ProcessCase("", withSeed, fewKeys + "n\n")).output);

  // Keys typed ahead are taken without a wait, so the pages between them
  // are not sent; paced keys show every page. TERM=xterm erases in the
  // background colour, vt100 does not.
  std::vector<ProcessCase> cases = {bare, piped, bareOnTerminal};
  const std::size_t allPrompts = prompts(record);
  for (const char* term : {"xterm", "vt100"}) {
    // With --long all 65,535 samples at both paces too (about 3.5 and 34 s).
    if (options.longRuns)
      for (const int pace : {10, 100})
        cases.push_back(ProcessCase("65535, keys every " + std::to_string(pace) + " ms, " + term, withSeed, dialog(65535, "\r"))
                            .on(true)
                            .with(std::string("TERM=") + term)
                            .paced(std::string(allPrompts, ' ') + "n", pace));
    cases.push_back(ProcessCase(std::string("on a terminal, ") + term, withSeed, dialog(65535, "\r") + std::string(400, ' ') + "n")
                        .on(true)
                        .with(std::string("TERM=") + term)
                        .against(bareOnTerminal.name));
    for (const int pace : {10, 100})
      cases.push_back(ProcessCase("2000, keys every " + std::to_string(pace) + " ms, " + term, withSeed, dialog(2000, "\r"))
                          .on(true)
                          .with(std::string("TERM=") + term)
                          .paced(std::string(fewPrompts, ' ') + "n", pace));
  }
  std::printf("stichsim 65535 samples: %zu pages (2000 samples: %zu), the bare loop's output checked against the program's\n",
              allPrompts + 1, fewPrompts + 1);
  bench::runInterleaved(cases, options);
  return 0;
}
