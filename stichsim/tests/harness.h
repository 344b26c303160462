// A stichsim on a scripted console: keys from a script, the screen read
// back as text, the printer as its stream. Each phase is seeded with a
// fixed seed so that the samples repeat from run to run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "common/testing/test_console.h"
#include "stichsim/stichsim.h"

namespace stichsim::testing {

// Keys of one dialog: the three labels, n, p, the number of simulations
// and the device answers, each ended by Enter.
std::string dialogKeys(std::string_view n, std::string_view p, std::string_view count, std::string_view device = "B",
                       std::string_view h0 = "p = 0.5", std::string_view h1 = "p > 0.5",
                       std::string_view level = "5 %");

struct Harness {
  explicit Harness(std::string_view script, std::uint64_t seed = 1) : keys(script), program(console) {
    program.seedRandom = [seed](common::Random& random) { random.seed(seed); };
  }

  int run() { return program.run(); }
  // Runs a part of the program as the whole program would, with its colours.
  int run(const std::function<void()>& body) {
    return console.run([&] {
      console.startConsole();
      program.report.setStartColours();
      body();
    });
  }

  std::string row(int y) const;
  std::string screenText() const { return common::testing::screenToText(console.screen()); }
  std::string attributeRuns(int y) const;
  std::string printed(std::size_t job = 0) const { return job < printer.jobs.size() ? printer.jobs[job]->text : ""; }
  // The screens shown while the program waited for a page-break key.
  std::vector<std::string> pageBreakScreens;
  // Records pageBreakScreens from now on.
  void watchPageBreaks();

  common::WatchedKeys keys;
  common::NullTerminal terminal;
  common::CapturePrinter printer;
  common::Console console{keys, terminal, printer};
  Stichsim program;
};

// Splits printed text into its lines (CR LF ends a line).
std::vector<std::string> printedLines(const std::string& text);
// True for a line of counts: "12, 7, 30, ".
bool isCountLine(std::string_view line);
// The counts of a line of counts.
std::vector<int> countsOf(std::string_view line);

}  // namespace stichsim::testing

namespace stichsim::testing {

// The successes of `samples` samples of n draws, drawn as the program draws
// them right after seeding with `seed`.
std::vector<int> replaySuccesses(std::uint64_t seed, int n, long double p, int samples);

}  // namespace stichsim::testing
