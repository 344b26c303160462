// A terminal for tests and fuzz targets: it shows nothing, and hands each
// screen update to a callback.
#pragma once

#include <functional>

#include "common/terminal.h"

namespace common {

class NullTerminal : public Terminal {
 public:
  void present(Screen& screen) override {
    if (onPresent) onPresent(screen);
    screen.markPresented();
  }
  void finish(Screen& screen) override {
    present(screen);
    finished = true;
  }
  // Called with the screen whenever output has reached it.
  std::function<void(const Screen&)> onPresent;
  bool finished = false;
};

}  // namespace common
