#include "common/posix/spooler_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/console.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "common/testing/test_console.h"

namespace common::posix {
namespace {

// A stub `lp` first on PATH. It saves each job's input as job1, job2, ...
// in its folder, marks a job it saw to the end with done1, done2, ... and
// notes its process id and group as group1, group2, ...
// LP_STUB_MODE: "ok", "fail" (a message and exit status 1), "quit" (exits
// with 0 without reading), "short" (reads 100 bytes, exits with 0),
// "killed" (reads all, then dies by SIGKILL).
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lp-stub-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string script = dir_ + "/lp";
    std::ofstream(script)
        << "#!/bin/sh\n"
           "dir=$(dirname \"$0\")\n"
           "n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$dir/count\"\n"
           "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" > \"$dir/group$n\"\n"
           "case \"$LP_STUB_MODE\" in\n"
           "  quit) exit 0 ;;\n"
           "  short) head -c 100 > \"$dir/job$n\"; exit 0 ;;\n"
           "esac\n"
           "echo \"request id is stub-$n\"\n"
           "cat > \"$dir/job$n\" && touch \"$dir/done$n\"\n"
           "[ \"$LP_STUB_MODE\" = killed ] && kill -9 $$\n"
           "[ \"$LP_STUB_MODE\" = fail ] && echo 'lp: Error - no default destination available.' >&2 && exit 1\n"
           "exit 0\n";
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
    ::setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
    mode("ok");
  }
  void TearDown() override {
    ::setenv("PATH", oldPath_.c_str(), 1);
    ::unsetenv("LP_STUB_MODE");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  void mode(const char* m) { ::setenv("LP_STUB_MODE", m, 1); }
  std::string job(int n) { return testing::readWholeFile(dir_ + "/job" + std::to_string(n)); }
  bool exists(const std::string& name) { return ::access((dir_ + "/" + name).c_str(), F_OK) == 0; }

  std::string dir_;
  std::string oldPath_;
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
  EXPECT_EQ(job(1), "Binomialverteilung n = 20\r\nGröße \xE2\x82\xAC\r\n");
  EXPECT_EQ(job(2), "zweiter Auftrag\r\n");
  EXPECT_TRUE(exists("done1"));
  EXPECT_TRUE(exists("done2"));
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
  ::chmod((dir_ + "/lp").c_str(), 0644);
  ::setenv("PATH", dir_.c_str(), 1);  // only the lp that may not run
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

TEST_F(SpoolerTest, WriteToLpThatWentAwayGives160WithoutSigpipe) {
  mode("quit");
  SpoolerPrinter printer;
  auto job = printer.open();
  const std::string chunk(4096, 'x');
  int code = 0;
  for (int i = 0; i < 100000 && code == 0; ++i) {
    try {
      EXPECT_TRUE(job->write(chunk));
    } catch (const RuntimeError& e) {
      code = e.code();
      EXPECT_EQ(e.place(), ErrorPlace::printerWrite);
    }
  }
  EXPECT_EQ(code, 160);  // and this process is still alive: SIGPIPE did not end it
}

// However the program ends, what was written is the job: lp sees the end
// of its input and prints it.
TEST_F(SpoolerTest, JobDroppedWithoutHandOverIsStillPrinted) {
  {
    SpoolerPrinter printer;
    auto job = printer.open();
    EXPECT_TRUE(job->write("halber Bericht\r\n"));
  }
  for (int i = 0; i < 500 && !exists("done1"); ++i) ::usleep(10000);
  EXPECT_TRUE(exists("done1"));
  EXPECT_EQ(job(1), "halber Bericht\r\n");
}

// Keys typed at the terminal go to the foreground process group: lp is not
// in the program's.
TEST_F(SpoolerTest, LpRunsInAProcessGroupOfItsOwn) {
  SpoolerPrinter printer;
  auto job = printer.open();
  EXPECT_TRUE(job->close());
  std::ifstream in(dir_ + "/group1");
  pid_t pid = 0, group = 0;
  in >> pid >> group;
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
  EXPECT_EQ(job(1), "k  B(n,p;k)\r\n  7\r\n");

  mode("fail");
  Console failing(keys, terminal, printer);
  auto printAgain = [&] {
    failing.bindToPrinter(report);
    failing.openForWriting(report);
    failing.writeString(report, U"Seite");
  };
  EXPECT_EQ(failing.run(printAgain), 160);
  EXPECT_EQ(failing.screen().cell(1, 1).ch, U'R');  // the error line
  EXPECT_EQ(job(2), "Seite");
  EXPECT_EQ(failing.notices(),
            "lp: Error - no default destination available.\n"
            "Der Druckauftrag wurde nicht gedruckt: lp endete mit dem Status 1.\n");
}

}  // namespace
}  // namespace common::posix
