#include "common/posix/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace common::posix {
namespace {

// A compiled entry: header, names, booleans (the last one given is bce
// when there are 29), nothing more.
std::string entry(int magic, std::string_view names, int booleans, bool bce) {
  std::string bytes;
  auto add16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  add16(magic);
  add16(static_cast<int>(names.size() + 1));
  add16(booleans);
  add16(0);
  add16(0);
  add16(0);
  bytes += names;
  bytes += '\0';
  for (int i = 0; i < booleans; ++i) bytes += static_cast<char>(i == 28 ? bce : i == 1);
  return bytes;
}

// A whole entry with 29 booleans (bce set), 3 numbers (cols 80, it, lines
// 24) and strings up to ht: tbc, hts and ht given, every other string
// absent, cr the only other one present.
struct TabCapabilities {
  int it = 8;
  std::string tbc = "\x1b[3g", hts = "\x1bH", ht = "\t";
};
std::string entryWithTabs(int magic, const TabCapabilities& t) {
  std::string bytes = entry(magic, "tabs|with numbers and strings", 29, true);
  auto add16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  auto addNumber = [&](int v) {
    add16(v & 0xFFFF);
    if (magic == 01036) add16(v < 0 ? 0xFFFF : 0);
  };
  const std::size_t namesSize = std::string_view("tabs|with numbers and strings").size() + 1;
  std::string table;
  std::vector<int> offsets(135, -1);
  auto addString = [&](std::size_t index, const std::string& value) {
    if (value.empty()) return;
    offsets[index] = static_cast<int>(table.size());
    table += value;
    table += '\0';
  };
  addString(2, "\r");
  addString(4, t.tbc);
  addString(132, t.hts);
  addString(134, t.ht);
  // The header's sizes of numbers, strings and table.
  bytes[6] = 3;
  bytes[8] = static_cast<char>(offsets.size() & 0xFF);
  bytes[9] = static_cast<char>(offsets.size() >> 8);
  bytes[10] = static_cast<char>(table.size() & 0xFF);
  bytes[11] = static_cast<char>(table.size() >> 8);
  if ((namesSize + 29) % 2 != 0) bytes += '\0';
  addNumber(80);
  addNumber(t.it);
  addNumber(24);
  for (int offset : offsets) add16(offset & 0xFFFF);
  return bytes + table;
}

TEST(Terminfo, ReadsTheBackgroundColourEraseFlag) {
  auto bce = [](const std::string& bytes) -> std::optional<bool> {
    const std::optional<TerminalCapabilities> c = capabilitiesOfEntry(bytes);
    if (!c) return std::nullopt;
    return c->backgroundColourErase;
  };
  EXPECT_EQ(bce(entry(0432, "t1|with bce", 29, true)), true);
  EXPECT_EQ(bce(entry(01036, "t2|32-bit numbers", 36, true)), true);
  EXPECT_EQ(bce(entry(0432, "t3|without", 36, false)), false);
  EXPECT_EQ(bce(entry(0432, "t4|too few booleans", 28, false)), false);
  EXPECT_EQ(bce(entry(0x1234, "t5|no entry", 29, true)), std::nullopt);
  EXPECT_EQ(bce(entry(0432, "t6|cut", 29, true).substr(0, 20)), std::nullopt);
  EXPECT_EQ(bce("short"), std::nullopt);
}

// Tab stops only where ht, hts and tbc are exactly the sequences sent and
// the stops start every 8 columns; an entry cut short in its numbers or
// strings has none, but keeps its flag.
TEST(Terminfo, ReadsTheTabStopCapabilities) {
  struct Case {
    const char* what;
    TabCapabilities capabilities;
    bool tabStops;
  };
  const Case cases[] = {
      {"all four", {}, true},
      {"stops every 4 columns", {.it = 4}, false},
      {"no initial stops given", {.it = -1}, false},
      {"HT as CSI I", {.ht = "\x1b[I"}, false},
      {"no HTS", {.hts = ""}, false},
      {"no TBC", {.tbc = ""}, false},
      {"another HTS", {.hts = "\x1b[0W"}, false},
  };
  for (const int magic : {0432, 01036}) {
    for (const Case& c : cases) {
      const std::optional<TerminalCapabilities> read = capabilitiesOfEntry(entryWithTabs(magic, c.capabilities));
      ASSERT_TRUE(read.has_value()) << c.what;
      EXPECT_EQ(read->tabStops, c.tabStops) << c.what << ", magic " << magic;
      EXPECT_TRUE(read->backgroundColourErase) << c.what;
    }
    const std::string whole = entryWithTabs(magic, {});
    const std::optional<TerminalCapabilities> cut = capabilitiesOfEntry(whole.substr(0, whole.size() - 1));
    ASSERT_TRUE(cut.has_value());
    EXPECT_FALSE(cut->tabStops) << "the string table cut short";
    EXPECT_TRUE(cut->backgroundColourErase);
  }
}

// Entries are found by TERM in the directories, under the first letter or
// its hexadecimal code; the system's own entries say xterm and the Linux
// console erase in the background colour and a VT100 does not.
TEST(Terminfo, FindsTheEntryNamedByTerm) {
  char dir[] = "/tmp/terminfo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string base = dir;
  ::mkdir((base + "/q").c_str(), 0755);
  ::mkdir((base + "/71").c_str(), 0755);
  ::mkdir((base + "/x").c_str(), 0755);
  std::ofstream(base + "/q/qterm-bce", std::ios::binary) << entry(0432, "qterm-bce", 29, true);
  std::ofstream(base + "/71/qterm-hex", std::ios::binary) << entry(01036, "qterm-hex", 29, true);
  std::ofstream(base + "/q/qterm-plain", std::ios::binary) << entry(0432, "qterm-plain", 29, false);
  std::ofstream(base + "/x/xterm-lacking", std::ios::binary) << entry(0432, "xterm-lacking", 29, false);
  ::setenv("TERMINFO", dir, 1);
  auto erases = [](std::string_view term) { return terminalCapabilities(term).backgroundColourErase; };
  EXPECT_TRUE(erases("qterm-bce"));
  EXPECT_TRUE(erases("qterm-hex"));
  EXPECT_FALSE(erases("qterm-plain"));
  EXPECT_FALSE(erases("xterm-lacking")) << "the entry wins over the family";
  ::unsetenv("TERMINFO");
  EXPECT_FALSE(erases("qterm-bce"));

  EXPECT_TRUE(erases("xterm"));
  EXPECT_TRUE(erases("linux"));
  EXPECT_FALSE(erases("vt100"));
  EXPECT_FALSE(erases("dumb"));
  EXPECT_TRUE(erases("xterm-without-an-entry")) << "a known family";
  EXPECT_FALSE(erases("unknown-terminal"));
  EXPECT_FALSE(erases(""));
  EXPECT_FALSE(erases("../q/qterm-bce"));
  EXPECT_FALSE(terminalCapabilities("xterm-without-an-entry").tabStops) << "tab stops only from an entry";

  // The system's entries: the terminals that take HT, HTS and TBC, and
  // the ANSI entry, whose HT is another sequence.
  for (const char* term : {"xterm", "xterm-256color", "linux", "screen", "tmux", "vt100"})
    EXPECT_TRUE(terminalCapabilities(term).tabStops) << term;
  for (const char* term : {"ansi", "dumb"}) EXPECT_FALSE(terminalCapabilities(term).tabStops) << term;
  for (const char* name : {"/q/qterm-bce", "/71/qterm-hex", "/q/qterm-plain", "/x/xterm-lacking", "/q", "/71", "/x"})
    ::remove((base + name).c_str());
  ::rmdir(dir);
}

TEST(Terminfo, DirectoriesInTheirOrder) {
  const char* home = std::getenv("HOME");
  const std::string savedHome = home ? home : "";
  ::setenv("TERMINFO", "/own", 1);
  ::setenv("HOME", "/home/someone", 1);
  ::setenv("TERMINFO_DIRS", "/first::/second", 1);
  const std::vector<std::string> dirs = terminfoDirectories();
  ::unsetenv("TERMINFO");
  ::unsetenv("TERMINFO_DIRS");
  if (home)
    ::setenv("HOME", savedHome.c_str(), 1);
  else
    ::unsetenv("HOME");
  const std::vector<std::string> expected = {
      "/own",          "/home/someone/.terminfo", "/first",  "/etc/terminfo",
      "/lib/terminfo", "/usr/share/terminfo",     "/second", "/etc/terminfo",
      "/lib/terminfo", "/usr/share/terminfo",
  };
  EXPECT_EQ(dirs, expected);
}

}  // namespace
}  // namespace common::posix
