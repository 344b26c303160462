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
// in its folder and marks a job it saw to the end with done1, done2, ...
// LP_STUB_MODE: "ok", "fail" (exit status 1), "quit" (exits without
// reading), "blocked" (an lp that is not executable).
class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lp-stub-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string script = dir_ + "/lp";
    std::ofstream(script) << "#!/bin/sh\n"
                             "dir=$(dirname \"$0\")\n"
                             "[ \"$LP_STUB_MODE\" = quit ] && exit 0\n"
                             "n=$(cat \"$dir/count\" 2>/dev/null || echo 0); n=$((n + 1)); echo $n > \"$dir/count\"\n"
                             "echo \"request id is stub-$n\"\n"
                             "cat > \"$dir/job$n\" && touch \"$dir/done$n\"\n"
                             "[ \"$LP_STUB_MODE\" = fail ] && exit 1\n"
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
  first->write("Binomialverteilung n = 20\r\n");
  first->write("Größe \xE2\x82\xAC\r\n");
  first->close();
  auto second = printer.open();
  second->write("zweiter Auftrag\r\n");
  second->close();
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

TEST_F(SpoolerTest, LpEndingUnsuccessfullyGives160AtClose) {
  mode("fail");
  SpoolerPrinter printer;
  auto job = printer.open();
  job->write("Seite 1\r\n");
  try {
    job->close();
    FAIL() << "no error";
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.code(), 160);
    EXPECT_EQ(e.place(), ErrorPlace::printerClose);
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
      job->write(chunk);
    } catch (const RuntimeError& e) {
      code = e.code();
      EXPECT_EQ(e.place(), ErrorPlace::printerWrite);
    }
  }
  EXPECT_EQ(code, 160);  // and this process is still alive: SIGPIPE did not end it
}

TEST_F(SpoolerTest, AbandonedJobIsNeverSubmitted) {
  SpoolerPrinter printer;
  {
    auto job = printer.open();
    job->write("halber Bericht\r\n");
    job->abandon();
  }
  {
    auto job = printer.open();
    job->write("verworfen\r\n");
  }  // destroyed without close: abandoned as well
  EXPECT_FALSE(exists("done1"));
  EXPECT_FALSE(exists("done2"));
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
}

}  // namespace
}  // namespace common::posix
