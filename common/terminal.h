// Where the screen model is shown: a real terminal, a plain-text record,
// or nothing at all in tests.
#pragma once

#include <bitset>
#include <string_view>

#include "screen.h"

namespace common {

// Columns of the screen (1 to 80) where a program's output lines up.
class TabStops {
 public:
  void set(int x) {
    if (x >= 1 && x <= screenColumns) columns_.set(static_cast<std::size_t>(x - 1));
  }
  bool has(int x) const { return x >= 1 && x <= screenColumns && columns_.test(static_cast<std::size_t>(x - 1)); }
  bool empty() const { return columns_.none(); }
  int count() const { return static_cast<int>(columns_.count()); }
  friend bool operator==(const TabStops&, const TabStops&) = default;

 private:
  std::bitset<screenColumns> columns_;
};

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
  // Where the program's output lines up from now on: a hint, never shown.
  // A terminal whose cursor can jump to tab stops may put its stops there
  // (and its own back when it is handed over); nothing else changes.
  virtual void setTabStops(const TabStops& /*stops*/) {}
  // What the terminal gathers itself (a record) has grown so large that it
  // is to be sent at the end of this write operation, whatever the time.
  bool outputDue() const { return outputDue_; }

 protected:
  bool outputDue_ = false;
};

}  // namespace common
