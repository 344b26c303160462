// What the table costs on a terminal: the bytes sent for the paged run of
// the largest table, against the plain-text record of the same screens,
// with the screen drawn only when the program waits for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "binomtab/binomtab.h"
#include "binomtab/tests/harness.h"
#include "common/testing/drawn_terminal.h"

namespace binomtab::testing {
namespace {

struct DrawnRun {
  DrawnRun(const std::string& script, bool backgroundColourErase)
      : keys(script), terminal(backgroundColourErase), console(keys, terminal, printer), program(console) {
    console.setFlushInterval(std::chrono::steady_clock::duration::max());
    terminal.attach(console.screen());
  }
  common::ScriptedKeys keys;
  common::testing::DrawnTerminal terminal;
  common::CapturePrinter printer;
  common::Console console;
  Binomtab program;
};

// Every cell as the model has it after every present; at most 0.7 times
// the record's bytes; a page change at most 900 bytes, the first screen
// (the whole terminal) at most 2,200.
TEST(TerminalBytes, PagedLargestTable) {
  for (const bool backgroundColourErase : {true, false}) {
    DrawnRun run(runKeys("65534", "0.5", 'B', 200), backgroundColourErase);
    ASSERT_EQ(run.program.run(), 0);
    EXPECT_EQ(run.terminal.firstMismatch(), "") << backgroundColourErase;
    EXPECT_LE(run.terminal.bytes() * 10, run.terminal.recordBytes() * 7)
        << backgroundColourErase << ": " << run.terminal.bytes() << " bytes, record " << run.terminal.recordBytes();
    const auto& sizes = run.terminal.presentSizes();
    ASSERT_GT(sizes.size(), 60u) << "a present for every page";
    EXPECT_LE(sizes[0], 2200u) << backgroundColourErase;
    EXPECT_LE(*std::max_element(sizes.begin() + 1, sizes.end()), 900u) << backgroundColourErase;
  }
}

// The test's clock: it moves only when a key is taken.
std::chrono::steady_clock::time_point pacedNow;
std::chrono::steady_clock::time_point pacedClock() { return pacedNow; }

// The bytes of each send of a paged run whose keys come `pause` after each
// page was shown, with the console's own send interval.
std::vector<std::size_t> pacedSends(std::chrono::milliseconds pause, bool backgroundColourErase) {
  common::WatchedKeys keys(runKeys("65534", "0.5", 'B', 200));
  keys.onKey = [pause] { pacedNow += pause; };
  common::testing::DrawnTerminal terminal(backgroundColourErase);
  common::CapturePrinter printer;
  common::Console console(keys, terminal, printer);
  console.setClock(pacedClock);
  terminal.attach(console.screen());
  Binomtab program(console);
  EXPECT_EQ(program.run(), 0);
  EXPECT_EQ(terminal.firstMismatch(), "") << pause.count() << " ms";
  std::vector<std::size_t> sends;
  for (const std::size_t size : terminal.presentSizes())
    if (size > 0) sends.push_back(size);
  return sends;
}

// A person's pace: a key 100 ms after each page sends every page once, with
// the bytes of a quick run (a key 10 ms after each page, within the send
// interval), and never the cleared screen before it.
TEST(TerminalBytes, APageIsSentOnceHoweverTheKeysArePaced) {
  for (const bool backgroundColourErase : {true, false}) {
    const std::vector<std::size_t> quick = pacedSends(std::chrono::milliseconds(10), backgroundColourErase);
    const std::vector<std::size_t> paced = pacedSends(std::chrono::milliseconds(100), backgroundColourErase);
    ASSERT_GT(quick.size(), 60u) << "a send for every page";
    EXPECT_EQ(paced, quick) << (backgroundColourErase ? "bce" : "no bce");
  }
}

}  // namespace
}  // namespace binomtab::testing
