// A console driven by scripted keys, for tests of whole programs: the
// screen is read back as text and attributes, the printer as its stream.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"

namespace common::testing {

struct TestConsole {
  explicit TestConsole(std::string_view script = {}) : keys(script), console(keys, terminal, printer) {}

  // Runs a program body as the real program would, returning its exit code.
  int run(const std::function<void()>& body) { return console.run(body); }

  // Row y (1-based) as UTF-8, right-trimmed.
  std::string row(int y) const;
  // The whole screen: 25 rows, right-trimmed, each ended by "\n".
  std::string screenText() const;
  // Row y as runs of attributes: "1E*30 61*26 1E*24" (hex attribute, count).
  std::string attributeRuns(int y) const;
  Attribute attr(int x, int y) const { return console.screen().cell(x, y).attr; }
  // The text of print job `index`, as UTF-8.
  std::string printed(std::size_t index = 0) const;

  ScriptedKeys keys;
  NullTerminal terminal;
  CapturePrinter printer;
  Console console;
};

// A whole file as it stands, byte for byte; empty when it cannot be read.
std::string readWholeFile(const std::string& path);
// Reads a fixture file; fails the test when it is missing.
std::string readFixture(const std::string& path);

// Screen rows as a fixture is written: 25 lines, right-trimmed.
std::string screenToText(const Screen& screen);
// Row y (1-based) as UTF-8, right-trimmed.
std::string rowText(const Screen& screen, int y);
// Row y as runs of attributes: "1E*30 61*26 1E*24" (hex attribute, count).
std::string attributeRuns(const Screen& screen, int y);

}  // namespace common::testing
