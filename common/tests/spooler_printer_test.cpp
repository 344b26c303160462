#include "common/posix/spooler_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
// and for standard output alike. A report larger than lp's pipe meets the
// lp that has gone away in a write.
TEST_F(SpoolerTest, WriteToLpThatWentAwayGives160WithoutSigpipe) {
  mode("quit");
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  ::sigaction(SIGPIPE, &defaultAction, nullptr);
  int keyPipe[2];
  ASSERT_EQ(::pipe(keyPipe), 0);
  const int devNull = ::open("/dev/null", O_WRONLY);
  {
    TerminalSession session(keyPipe[0], devNull);
    SpoolerPrinter printer("lp", &session);
    auto job = printer.open();
    EXPECT_TRUE(job->write(std::string(4 << 20, 'x')));
    try {
      job->close();
      ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
      // and this process is still alive: SIGPIPE did not end it
      EXPECT_EQ(e.code(), 160);
      EXPECT_EQ(e.reason(), "Der Druckauftrag wurde nicht gedruckt: lp hat nur 0 Bytes gelesen.");
    }
  }
  ::close(keyPipe[0]);
  ::close(keyPipe[1]);
  ::close(devNull);
}

// lp is started only when the report is handed over, so that its
// connection to the print server is never held open across the waits for
// a key; it then gets the whole report, also one larger than its pipe.
TEST_F(SpoolerTest, LpStartsOnlyAtTheHandOverAndGetsTheWholeReport) {
  SpoolerPrinter printer;
  auto job = printer.open();
  std::string report;
  for (int row = 0; report.size() < (3 << 20); ++row) report += "Zeile " + std::to_string(row) + "\r\n";
  for (std::size_t at = 0; at < report.size(); at += 1000) EXPECT_TRUE(job->write(report.substr(at, 1000)));
  EXPECT_TRUE(job->flush());
  ::usleep(20000);
  EXPECT_EQ(lp_.jobs(), 0) << "lp started before the hand-over";
  EXPECT_TRUE(job->close());
  EXPECT_EQ(lp_.jobs(), 1);
  EXPECT_TRUE(lp_.ended(0));
  const std::string printed = lp_.job(0);
  EXPECT_TRUE(printed == report) << printed.size() << " of " << report.size() << " bytes";
}

// The message says what became of the job. An lp that has not read all of
// it within the bound (it reads nothing, or one byte of a report larger
// than its pipe, or of a small one) has not handed it on whole: it is
// stopped, and the job is not printed. One that has read all of it and
// does not end may have handed it on: it is left to finish, and the
// message says the job may still print.
TEST_F(SpoolerTest, UnansweredLpIsStoppedUnlessItHasReadTheWholeJob) {
  const struct {
    const char* mode;
    std::size_t size;
    bool stopped;
    std::string reason;
  } cases[] = {
      {"hang", 1000, true,
       "Der Druckauftrag wurde nicht gedruckt: lp hat 300 Millisekunden nicht geantwortet und wurde beendet."},
      {"trickle", 1000, true,
       "Der Druckauftrag wurde nicht gedruckt: lp hat 300 Millisekunden nicht geantwortet und wurde beendet."},
      // The pipe is full: the limit holds for the write itself.
      {"trickle", 4 << 20, true,
       "Der Druckauftrag wurde nicht gedruckt: lp hat 300 Millisekunden nicht geantwortet und wurde beendet."},
      {"slow", 1000, false,
       "Der Druckauftrag wird vielleicht noch gedruckt: lp hat ihn ganz gelesen, aber 300 Millisekunden nicht "
       "geantwortet.\nlp läuft weiter als Prozess "},
  };
  int index = 0;
  for (const auto& c : cases) {
    mode(c.mode);
    SpoolerPrinter printer("lp", nullptr, std::chrono::milliseconds(300));
    auto job = printer.open();
    EXPECT_TRUE(job->write(std::string(c.size, 'x')));
    const auto start = std::chrono::steady_clock::now();
    try {
      job->close();
      ADD_FAILURE() << c.mode << ": no error";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.code(), 160) << c.mode;
      EXPECT_EQ(e.reason().substr(0, c.reason.size()), c.reason) << c.mode;
    }
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(300)) << c.mode;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.mode;
    const pid_t lp = lp_.pid(index);
    ASSERT_GT(lp, 0);
    EXPECT_EQ(::kill(lp, 0) != 0, c.stopped) << c.mode << ": lp " << (c.stopped ? "still runs" : "was stopped");
    ++index;
  }
}

// lp's signals are its own: neither the ignored SIGPIPE nor the ignored
// SIGXFSZ of the program reach it.
TEST_F(SpoolerTest, LpStartsWithDefaultSignalActions) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &previous);
  SpoolerPrinter printer;
  auto job = printer.open();
  EXPECT_TRUE(job->close());
  ::sigaction(SIGXFSZ, &previous, nullptr);
  const unsigned long long ignored = lp_.ignoredSignals(0);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0U) << std::hex << ignored;
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0U) << std::hex << ignored;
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
