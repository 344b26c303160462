#include "common/posix/terminfo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
  for (const char* name : {"/q/qterm-bce", "/71/qterm-hex", "/q/qterm-plain", "/x/xterm-lacking", "/q", "/71", "/x"})
    ::remove((base + name).c_str());
  ::rmdir(dir);
}

// An entry with strings: cup (string 10) present or absent, after the
// given numbers.
std::string entryWithStrings(int magic, bool cup) {
  std::string bytes = entry(magic, "s|strings", 29, false);
  auto add16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 0xFF);
    bytes += static_cast<char>((v >> 8) & 0xFF);
  };
  bytes[6] = 2;   // numbers
  bytes[8] = 12;  // strings
  bytes[10] = 9;  // table
  if (bytes.size() % 2 != 0) bytes += '\0';
  for (int i = 0; i < 2; ++i) {
    add16(80);
    if (magic == 01036) add16(0);
  }
  for (int i = 0; i < 12; ++i) add16(i == 10 && cup ? 0 : 0xFFFF);
  return bytes + std::string("\x1b[%p1%dH", 9);  // with its NUL
}

// Cursor addressing from the entry's cup; the system's "dumb" has none; an
// entry cut before its strings keeps the assumption.
TEST(Terminfo, ReadsWhetherTheCursorCanBeAddressed) {
  for (const int magic : {0432, 01036}) {
    EXPECT_TRUE(capabilitiesOfEntry(entryWithStrings(magic, true))->cursorAddressing) << magic;
    EXPECT_FALSE(capabilitiesOfEntry(entryWithStrings(magic, false))->cursorAddressing) << magic;
    const std::string whole = entryWithStrings(magic, true);
    EXPECT_TRUE(capabilitiesOfEntry(whole.substr(0, 60))->cursorAddressing) << magic << ", cut short";
  }
  EXPECT_FALSE(terminalCapabilities("dumb").cursorAddressing);
  for (const char* term : {"xterm", "linux", "vt100", "screen", "tmux", "unknown-terminal"})
    EXPECT_TRUE(terminalCapabilities(term).cursorAddressing) << term;
}

// Only a regular file of a bounded size is read as an entry: a link to
// /dev/zero, a FIFO without a writer and a huge file give the capabilities
// of an unknown terminal, at once (a child process that must end within
// seconds, so that a read for ever or a hang fails the test).
TEST(Terminfo, ReadsOnlyRegularFilesOfABoundedSize) {
  char dir[] = "/tmp/terminfo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string base = dir;
  ::mkdir((base + "/x").c_str(), 0755);
  ASSERT_EQ(::symlink("/dev/zero", (base + "/x/xterm-zero").c_str()), 0);
  ASSERT_EQ(::mkfifo((base + "/x/xterm-fifo").c_str(), 0644), 0);
  {
    std::ofstream huge(base + "/x/xterm-huge", std::ios::binary);
    huge << entry(0432, "xterm-huge", 29, false) << std::string(200 * 1024, 'x');
  }
  std::ofstream(base + "/x/xterm-plain", std::ios::binary) << entry(0432, "xterm-plain", 29, false);
  for (const char* term : {"xterm-zero", "xterm-fifo", "xterm-huge", "xterm-plain"}) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::alarm(5);
      ::setenv("TERMINFO", dir, 1);
      const TerminalCapabilities c = terminalCapabilities(term);
      // Not read: the family's guess (xterm erases); read: the entry's flag.
      const bool entryRead = !c.backgroundColourErase;
      std::_Exit(entryRead ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << term << ": did not end (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), std::string_view(term) == "xterm-plain" ? 1 : 0) << term;
  }
  for (const char* name : {"/x/xterm-zero", "/x/xterm-fifo", "/x/xterm-huge", "/x/xterm-plain", "/x"})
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
