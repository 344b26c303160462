#include "common/testing/test_console.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace common::testing {
namespace {

std::string rowText(const Row& row) {
  Text t;
  for (const Cell& c : row) t.push_back(c.ch);
  while (!t.empty() && t.back() == U' ') t.pop_back();
  return toUtf8(t);
}

}  // namespace

std::string screenToText(const Screen& screen) {
  std::string out;
  for (int y = 1; y <= screenRows; ++y) out += rowText(screen.row(y)) + "\n";
  return out;
}

std::string TestConsole::row(int y) const { return rowText(console.screen().row(y)); }

std::string TestConsole::screenText() const { return screenToText(console.screen()); }

std::string TestConsole::attributeRuns(int y) const {
  std::string out;
  const Row& r = console.screen().row(y);
  int x = 0;
  while (x < screenColumns) {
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

std::string readFixture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << path;
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace common::testing
