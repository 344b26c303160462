// Drives the whole binomtab program with scripted keys and lets a test look
// at the screen as it stood before each key was read, at every screen
// update, and at the printed stream.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "common/testing/test_console.h"

namespace binomtab::testing {

struct Harness {
  explicit Harness(std::string_view script) : keys(script), console(keys, terminal, printer), program(console) {
    keys.onKey = [this] { before.push_back(console.screen()); };
  }
  int run() { return program.run(); }
  const common::Screen& screen() const { return console.screen(); }
  // Print job 0 with CR LF turned into "\n".
  std::string printed() const;
  // The print job split at its CR LF line ends.
  std::vector<std::string> printedLines() const;

  common::WatchedKeys keys;
  common::NullTerminal terminal;
  common::CapturePrinter printer;
  common::Console console;
  Binomtab program;
  // The screen as it stood when key `index` (0-based) was read.
  std::vector<common::Screen> before;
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
