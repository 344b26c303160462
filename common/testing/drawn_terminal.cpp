/*
 * Sends each rendered screen to the VT model and compares the two, while the record takes its
 * final state in finish.
 */
#include "common/testing/drawn_terminal.h"

namespace common::testing {

DrawnTerminal::DrawnTerminal(bool backgroundColourErase) : shown(screenColumns, screenRows, backgroundColourErase) {
  renderer_.setTerminal(screenColumns, screenRows, backgroundColourErase);
}

void DrawnTerminal::present(Screen& screen) {
  const std::string& out = renderer_.render(screen);
  shown.feed(out);
  sizes_.push_back(out.size());
  bytes_ += out.size();
  // Later mismatches are not looked for, since the first may cause them. The size is already
  // stored, so numbering starts at 1.
  if (mismatch_.empty()) {
    const std::string differences = shown.differencesFrom(screen);
    if (!differences.empty() || !shown.problems.empty())
      mismatch_ = "present " + std::to_string(sizes_.size()) + ": " + differences +
                  (shown.problems.empty() ? "" : shown.problems.front());
  }
}

void DrawnTerminal::finish(Screen& screen) {
  present(screen);
  record_.finish(screen);
}

}  // namespace common::testing
