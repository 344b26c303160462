// What the largest simulation costs on a terminal: the bytes sent for
// 65,535 samples of 250 on the screen, against the plain-text record of
// the same screens, with the screen drawn only when the program waits for
// a key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "common/testing/drawn_terminal.h"
#include "stichsim/stichsim.h"
#include "stichsim/tests/harness.h"

namespace stichsim::testing {
namespace {

// Every cell as the model has it after every present. The counts are
// random, so a new page changes two or three of the five cells of nearly
// every count: a cell costs about a byte whether it is drawn or skipped,
// which puts the floor near 0.75 of the record's bytes (at most 0.8 here).
// The strict terminal takes no tab stop and no HT: the terminal's stops
// stay the user's.
TEST(TerminalBytes, LargestSimulationOnTheScreen) {
  for (const bool backgroundColourErase : {true, false}) {
    common::ScriptedKeys keys(dialogKeys("250", "0.5", "65535", "B") + std::string(400, ' ') + "n");
    common::testing::DrawnTerminal terminal(backgroundColourErase);
    common::CapturePrinter printer;
    common::Console console(keys, terminal, printer);
    console.setFlushInterval(std::chrono::steady_clock::duration::max());
    terminal.attach(console.screen());
    Stichsim program(console);
    program.seedRandom = [](common::Random& random) { random.seed(65535); };
    ASSERT_EQ(program.run(), 0);
    const std::string where = std::string(backgroundColourErase ? "bce: " : "no bce: ") +
                              std::to_string(terminal.bytes()) + " bytes, record " +
                              std::to_string(terminal.recordBytes());
    EXPECT_EQ(terminal.firstMismatch(), "") << where;
    EXPECT_GT(terminal.presentSizes().size(), 200u) << "a present for every page";
    EXPECT_LE(terminal.bytes() * 10, terminal.recordBytes() * 8) << where;
  }
}

}  // namespace
}  // namespace stichsim::testing
