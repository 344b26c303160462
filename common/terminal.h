// Where the screen model is shown: a real terminal, a plain-text record,
// or nothing at all in tests.
#pragma once

#include <string_view>

#include "screen.h"

namespace common {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Show what changed since the last call. Called at the end of every
  // write operation, so that output reaches the user at once.
  virtual void present(Screen& screen) = 0;
  // The program ends: leave the screen as shown, attributes reset for the
  // shell and its prompt below the last row used.
  virtual void finish(Screen& screen) { present(screen); }
  // The line of a runtime error stop, after it has been written to the
  // screen: a terminal that shows no screen passes it on.
  virtual void errorLine(std::string_view /*line*/) {}
  // What the terminal gathers itself (a record) has grown so large that it
  // is to be sent at the end of this write operation, whatever the time.
  bool outputDue() const { return outputDue_; }

 protected:
  bool outputDue_ = false;
};

}  // namespace common
