/*
 * Turns a screen into text that tests can compare: characters as UTF-8 without trailing blanks,
 * attributes as runs. The members of TestConsole pass their own screen to the free functions, so
 * other screens are written in the same form.
 */
#include "common/testing/test_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace common::testing {
std::string rowText(const Screen& screen, int y) {
  Text t;
  for (const Cell& c : screen.row(y)) t.push_back(c.ch);
  while (!t.empty() && t.back() == U' ') t.pop_back();
  return toUtf8(t);
}

std::string screenToText(const Screen& screen) {
  std::string out;
  for (int y = 1; y <= screenRows; ++y) out += rowText(screen, y) + "\n";
  return out;
}

std::string TestConsole::row(int y) const { return rowText(console.screen(), y); }

std::string TestConsole::screenText() const { return screenToText(console.screen()); }

// Qualified because the member's name hides the free function.
std::string TestConsole::attributeRuns(int y) const { return testing::attributeRuns(console.screen(), y); }

std::string attributeRuns(const Screen& screen, int y) {
  std::string out;
  const Row& r = screen.row(y);
  int x = 0;
  while (x < screenColumns) {
    // The first comparison is of the cell with itself, so a run has at least one cell and the loop
    // moves on.
    int end = x;
    while (end < screenColumns && r[end].attr == r[x].attr) ++end;
    char piece[16];
    std::snprintf(piece, sizeof piece, "%s%02X*%d", out.empty() ? "" : " ", r[x].attr.value, end - x);
    out += piece;
    x = end;
  }
  return out;
}

std::string TestConsole::printed(std::size_t index) const {
  if (index >= printer.jobs.size()) return {};
  return printer.jobs[index]->text;
}

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string readFixture(const std::string& path) {
  // The failure is not fatal: the caller still gets a text, empty if the file is missing.
  EXPECT_TRUE(std::ifstream(path).good()) << "missing fixture " << path;
  return readWholeFile(path);
}

}  // namespace common::testing
