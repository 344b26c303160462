#include "common/posix/spooler_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/console.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "common/posix/terminal_session.h"
#include "common/testing/stub_lp.h"
#include "common/testing/test_console.h"

namespace common::posix {
namespace {

// The stub lp first on PATH, in the mode the test sets (LP_STUB_MODE).
// SIGPIPE is ignored, as the programs' terminal session does.
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (lp_.dir() + ":" + oldPath_).c_str(), 1);
    mode("ok");
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousPipeAction_);
  }
  void TearDown() override {
    ::sigaction(SIGPIPE, &previousPipeAction_, nullptr);
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("LP_STUB_MODE");
  }
  void mode(const char* m) { ::setenv("LP_STUB_MODE", m, 1); }
  std::string job(int n) const { return lp_.job(n); }

  testing::StubLp lp_;
  std::string oldPath_;
  struct sigaction previousPipeAction_ {};
};

TEST_F(SpoolerTest, EachJobReachesLpAsWritten) {
  SpoolerPrinter printer;
  auto first = printer.open();
  EXPECT_TRUE(first->write("Binomialverteilung n = 20\r\n"));
  EXPECT_TRUE(first->write("Größe \xE2\x82\xAC\r\n"));
  EXPECT_TRUE(first->close());
  auto second = printer.open();
  EXPECT_TRUE(second->write("zweiter Auftrag\r\n"));
  EXPECT_TRUE(second->close());
  EXPECT_EQ(job(0), "Binomialverteilung n = 20\r\nGröße \xE2\x82\xAC\r\n");
  EXPECT_EQ(job(1), "zweiter Auftrag\r\n");
  EXPECT_TRUE(lp_.ended(0));
  EXPECT_TRUE(lp_.ended(1));
}

TEST_F(SpoolerTest, LpThatCannotBeStartedGivesTheSystemErrorNumber) {
  SpoolerPrinter missing("lp-not-installed-anywhere");
  try {
    missing.open();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), 2);
    EXPECT_EQ(e.place(), ErrorPlace::printerOpen);
    // The remedy: the CUPS client, or a PATH that finds the command.
    EXPECT_NE(e.reason().find("lp-not-installed-anywhere wurde nicht gefunden"), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("cups-client"), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("PATH"), std::string::npos) << e.reason();
  }
  ::chmod((lp_.dir() + "/lp").c_str(), 0644);
  ::setenv("PATH", lp_.dir().c_str(), 1);  // only the lp that may not run
  try {
    SpoolerPrinter().open();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), 13);
  }
}

// A job counts as printed only when lp has read all of it and exits
// with 0; anything else is 160 at the hand-over, with lp's own message
// first in the reason.
TEST_F(SpoolerTest, HandOverFailsUnlessLpReadsAllAndSucceeds) {
  std::string tenMessages;
  for (int i = 1; i <= 10; ++i) tenMessages += "lp: Meldung " + std::to_string(i) + "\n";
  const struct {
    const char* mode;
    std::string reason;
  } cases[] = {
      {"fail",
       "lp: Error - no default destination available.\n"
       "Der Druckauftrag wurde nicht gedruckt: lp endete mit dem Status 1."},
      {"short", "Der Druckauftrag wurde nicht gedruckt: lp hat nur 100 Bytes gelesen."},
      {"quit", "Der Druckauftrag wurde nicht gedruckt: lp hat nur 0 Bytes gelesen."},
      {"killed", "Der Druckauftrag wurde nicht gedruckt: lp wurde vom Signal 9 beendet."},
      // Ten lines of lp's at the most, so that the error line stays on the
      // screen.
      {"verbose", tenMessages + "...\nDer Druckauftrag wurde nicht gedruckt: lp endete mit dem Status 1."},
  };
  for (const auto& c : cases) {
    mode(c.mode);
    SpoolerPrinter printer;
    auto job = printer.open();
    EXPECT_TRUE(job->write(std::string(1000, 'x')));
    try {
      job->close();
      ADD_FAILURE() << c.mode << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), 160) << c.mode;
      EXPECT_EQ(e.place(), ErrorPlace::printerClose) << c.mode;
      EXPECT_EQ(e.reason(), c.reason) << c.mode;
    }
  }
}

// The terminal session is the one that ignores SIGPIPE, for the spooler
// and for standard output alike.
TEST_F(SpoolerTest, WriteToLpThatWentAwayGives160WithoutSigpipe) {
  mode("quit");
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(SIGPIPE, &defaultAction, nullptr);
  int keyPipe[2];
  ASSERT_EQ(::pipe(keyPipe), 0);
  const int devNull = ::open("/dev/null", O_WRONLY);
  int code = 0;
  {
    TerminalSession session(keyPipe[0], devNull);
    SpoolerPrinter printer("lp", &session);
    auto job = printer.open();
    const std::string chunk(4096, 'x');
    for (int i = 0; i < 100000 && code == 0; ++i) {
      try {
        EXPECT_TRUE(job->write(chunk));
      } catch (const RuntimeError& e) {
        code = e.code();
        EXPECT_EQ(e.place(), ErrorPlace::printerWrite);
      }
    }
  }
  EXPECT_EQ(code, 160);  // and this process is still alive: SIGPIPE did not end it
  ::close(keyPipe[0]);
  ::close(keyPipe[1]);
  ::close(devNull);
}

// However the program ends, what was written is the job: lp sees the end
// of its input and prints it.
TEST_F(SpoolerTest, JobDroppedWithoutHandOverIsStillPrinted) {
  {
    SpoolerPrinter printer;
    auto job = printer.open();
    EXPECT_TRUE(job->write("halber Bericht\r\n"));
  }
  for (int i = 0; i < 500 && !lp_.ended(0); ++i) ::usleep(10000);
  EXPECT_TRUE(lp_.ended(0));
  EXPECT_EQ(job(0), "halber Bericht\r\n");
}

// Keys typed at the terminal go to the foreground process group: lp is not
// in the program's.
TEST_F(SpoolerTest, LpRunsInAProcessGroupOfItsOwn) {
  SpoolerPrinter printer;
  auto job = printer.open();
  EXPECT_TRUE(job->close());
  const pid_t pid = lp_.pid(0), group = lp_.group(0);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(group, pid);
  EXPECT_NE(group, ::getpgrp());
}

TEST_F(SpoolerTest, ConsoleSubmitsTheReportAtTheEndAndStopsWhenLpFails) {
  ScriptedKeys keys;
  NullTerminal terminal;
  SpoolerPrinter printer;
  Console console(keys, terminal, printer);
  TextChannel report;
  auto print = [&] {
    console.bindToPrinter(report);
    console.openForWriting(report);
    console.writeString(report, U"k  B(n,p;k)");
    console.writeLineEnd(report);
    console.writeInteger(report, 7, 3);
    console.writeLineEnd(report);
  };
  EXPECT_EQ(console.run(print), 0);
  EXPECT_EQ(job(0), "k  B(n,p;k)\r\n  7\r\n");

  mode("fail");
  Console failing(keys, terminal, printer);
  auto printAgain = [&] {
    failing.bindToPrinter(report);
    failing.openForWriting(report);
    failing.writeString(report, U"Seite");
  };
  EXPECT_EQ(failing.run(printAgain), 160);
  EXPECT_EQ(failing.screen().cell(1, 1).ch, U'R');  // the error line
  EXPECT_EQ(job(1), "Seite");
  EXPECT_EQ(failing.notices(),
            "lp: Error - no default destination available.\n"
            "Der Druckauftrag wurde nicht gedruckt: lp endete mit dem Status 1.\n");
}

}  // namespace
}  // namespace common::posix
