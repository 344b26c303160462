// Drives the whole binomtab program with scripted keys and lets a test look
// at the screen as it stood before each key was read, at every screen
// update, and at the printed stream.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/testing/test_console.h"

namespace binomtab::testing {

// Scripted keys that keep a copy of the screen each time a key is taken.
class WatchedKeys : public common::KeySource {
 public:
  explicit WatchedKeys(std::string_view script) : script_(script) {}
  common::Key next() override;
  bool breakPending() override { return script_.breakPending(); }
  void watch(const common::Screen& screen) { screen_ = &screen; }
  // The screen as it stood when key `index` (0-based) was read.
  std::vector<common::Screen> before;

 private:
  common::ScriptedKeys script_;
  const common::Screen* screen_ = nullptr;
};

// A terminal that hands every screen update to a callback.
class WatchedTerminal : public common::Terminal {
 public:
  void present(common::Screen& screen) override {
    if (onPresent) onPresent(screen);
    screen.markPresented();
  }
  std::function<void(const common::Screen&)> onPresent;
};

struct Harness {
  explicit Harness(std::string_view script) : keys(script), console(keys, terminal, printer), program(console) {
    keys.watch(console.screen());
  }
  int run() { return program.run(); }
  const common::Screen& screen() const { return console.screen(); }
  // Print job 0 with CR LF turned into "\n".
  std::string printed() const;
  // The print job split at its CR LF line ends.
  std::vector<std::string> printedLines() const;

  WatchedKeys keys;
  WatchedTerminal terminal;
  common::CapturePrinter printer;
  common::Console console;
  Binomtab program;
};

// Keys for one run: n and p, the device answer (printer confirmed with j),
// `pageKeys` blanks for the page breaks and `repeat` for the repeat prompt.
std::string runKeys(std::string_view n, std::string_view p, char device, int pageKeys, char repeat = 'n');

using common::testing::attributeRuns;
using common::testing::rowText;

// Compares a screen with fixtures/<name>.txt (25 rows, right-trimmed) and
// fixtures/<name>.attr ("24: 07*29 70*26 07*25" for each row whose
// attributes are not all 07). With BINOMTAB_WRITE_FIXTURES set, writes them.
void expectScreen(const common::Screen& screen, const std::string& name);
void expectText(const std::string& text, const std::string& name);

// A table row as it must be laid out (k ending in column 32, B in 44, F in
// 56), collapsed to "k B F"; the dotted lines become "elided" (28 blanks)
// and "closing" (29 blanks). Anything else is returned as "?" + line.
std::string rowSummary(const std::string& line);

// The rows of the printed table as rowSummary gives them; every header is
// checked against tableHeader and taken out.
std::vector<std::string> tableRows(const Harness& h, std::string_view nText, std::string_view pText);

// The four header lines of a table.
std::vector<std::string> tableHeader(std::string_view nText, std::string_view pText);

}  // namespace binomtab::testing
