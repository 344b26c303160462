// What the table costs on a terminal: the bytes sent for the paged run of
// the largest table, against the plain-text record of the same screens,
// with the screen drawn only when the program waits for a key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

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

}  // namespace
}  // namespace binomtab::testing
