// Where the screen model is shown: a real terminal, a plain-text record,
// or nothing at all in tests.
#pragma once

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
};

}  // namespace common
