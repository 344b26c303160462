// A terminal for tests of what a program sends: every present is drawn by
// the terminal renderer onto a strict VT model, and the plain-text record
// of the same screens is kept beside it, to compare the sizes.
#pragma once

#include <string>
#include <vector>

#include "common/posix/text_record.h"
#include "common/terminal.h"
#include "common/testing/vt_screen.h"
#include "common/vt/screen_renderer.h"

namespace common::testing {

class DrawnTerminal : public Terminal {
 public:
  // An 80 x 25 terminal, erasing in the background colour or not.
  explicit DrawnTerminal(bool backgroundColourErase = true);
  // Keeps the record of this screen's rows.
  void attach(Screen& screen) {
    screen.setListener(&record_);
    screen.keepScrolledRows();
  }

  void present(Screen& screen) override;
  void finish(Screen& screen) override;

  // The bytes of each present, in order.
  const std::vector<std::size_t>& presentSizes() const { return sizes_; }
  std::size_t bytes() const { return bytes_; }
  // The record's size once the program has finished.
  std::size_t recordBytes() { return record_.pending().size(); }
  // The first present after which the terminal did not show the model, or
  // was sent something it would not take; empty when there was none.
  const std::string& firstMismatch() const { return mismatch_; }

  VtScreen shown;

 private:
  vt::ScreenRenderer renderer_;
  posix::TextRecord record_;
  std::vector<std::size_t> sizes_;
  std::size_t bytes_ = 0;
  std::string mismatch_;
};

}  // namespace common::testing
