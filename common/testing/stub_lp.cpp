/*
 * Puts a shell script named lp into a fresh temporary folder and reads back what its runs leave
 * there. The script and the accessors share nothing but files in that folder, whose names end in
 * the job number. A run takes as its number the count of job files already present, so runs one
 * after another get 0, 1, 2. The destructor ends stubs that still run before it removes the
 * folder.
 */
#include "common/testing/stub_lp.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/testing/test_console.h"

namespace common::testing {
namespace {

namespace fs = std::filesystem;

fs::path file(const std::string& dir, const char* name, int index) {
  return fs::path(dir) / (name + std::to_string(index));
}

}  // namespace

StubLp::StubLp(const std::string& mode) {
  // mkdtemp writes the final name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/lp-stub-XXXXXX";
  dir_ = ::mkdtemp(pattern);
  if (mode == "missing") {
    fs::create_symlink("/bin/stty", fs::path(dir_) / "stty");
    return;
  }
  const fs::path script = fs::path(dir_) / "lp";
  std::ofstream out(script);
  // The shell expands the dollar signs at run time, while dir_ and mode are filled in here. The
  // pid file is written before the job file, so pid() can answer while jobs() does not yet count
  // that run. The exec before sleep keeps the noted process id valid.
  out << "#!/bin/sh\n"
      << "d='" << dir_ << "'\n"
      << "mode=${LP_STUB_MODE:-" << mode << "}\n"
      << "n=$(ls \"$d\" | grep -c '^job-')\n"
      << "echo \"$$ $(cut -d' ' -f5 /proc/$$/stat)\" > \"$d/pid-$n\"\n"
      << "sed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > \"$d/ignored-$n\"\n"
      << "case $mode in\n"
      << "  short) head -c 100 > \"$d/job-$n\"; exit 0 ;;\n"
      << "  quit) : > \"$d/job-$n\"; exit 0 ;;\n"
      << "  hang) : > \"$d/job-$n\"; exec sleep 60 ;;\n"
      << "  trickle) head -c 1 > \"$d/job-$n\"; exec sleep 60 ;;\n"
      << "esac\n"
      << "echo \"request id is stub-$n\"\n"
      << "cat > \"$d/job-$n\" && touch \"$d/end-$n\"\n"
      << "case $mode in\n"
      << "  fail) echo 'lp: Error - no default destination available.' >&2; exit 1 ;;\n"
      << "  killed) kill -9 $$ ;;\n"
      << "  slow) exec sleep 60 ;;\n"
      << "  verbose) for i in $(seq 30); do echo \"lp: Meldung $i\" >&2; done; exit 1 ;;\n"
      << "esac\n"
      << "exit 0\n";
  // Linux refuses to execute a file still open for writing.
  out.close();
  fs::permissions(script, fs::perms::owner_all);
}

StubLp::~StubLp() {
  // Only a stub that is still lp's process group leader: a process that
  // ended long ago may have left its number to another.
  for (int i = 0; i < jobs(); ++i)
    if (const pid_t p = pid(i); p > 0 && ::getpgid(p) == group(i)) ::kill(p, SIGKILL);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

int StubLp::jobs() const {
  int n = 0;
  std::error_code ignored;
  for (const auto& e : fs::directory_iterator(dir_, ignored)) n += e.path().filename().string().rfind("job-", 0) == 0;
  return n;
}

std::string StubLp::job(int index) const { return readWholeFile(file(dir_, "job-", index)); }

bool StubLp::ended(int index) const { return fs::exists(file(dir_, "end-", index)); }

pid_t StubLp::pid(int index) const {
  std::istringstream in(readWholeFile(file(dir_, "pid-", index)));
  pid_t value = 0;
  in >> value;
  // Zero when the file is missing or empty.
  return value;
}

unsigned long long StubLp::ignoredSignals(int index) const {
  return std::stoull(readWholeFile(file(dir_, "ignored-", index)), nullptr, 16);
}

pid_t StubLp::group(int index) const {
  std::istringstream in(readWholeFile(file(dir_, "pid-", index)));
  pid_t value = 0, group = 0;
  in >> value >> group;
  return group;
}

}  // namespace common::testing
