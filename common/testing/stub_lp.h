// A stand-in for the spooler command `lp`, for the printer tests: a folder
// to be put first on PATH, holding a shell script named lp.
#pragma once

#include <sys/types.h>

#include <string>

namespace common::testing {

// Each run of the stub is one job N (0, 1, ...): lp notes its process id
// and process group as "pid group" in pid-N, keeps its input as job-N and
// marks a job whose input it read to the end with end-N. What it does is
// its mode, taken from LP_STUB_MODE when it runs, else the one given here:
//   ok      reads all, exit status 0
//   fail    reads all, then a message on stderr and exit status 1
//   short   reads 100 bytes, exit status 0
//   quit    reads nothing, exit status 0
//   hang    reads nothing and sleeps 60 s
//   trickle reads 1 byte and sleeps 60 s
//   slow    reads all, then sleeps 60 s before it exits with status 0
//   killed  reads all, then dies by SIGKILL
//   verbose reads all, then 30 lines "lp: Meldung N" on stderr and exit
//           status 1
//   missing no lp at all: the folder holds only a link to stty, for a PATH
//           of this folder alone
class StubLp {
 public:
  explicit StubLp(const std::string& mode = "ok");
  // Ends a stub still running (a hanging lp) and removes the folder.
  ~StubLp();
  StubLp(const StubLp&) = delete;
  StubLp& operator=(const StubLp&) = delete;

  const std::string& dir() const { return dir_; }
  // The runs of lp so far.
  int jobs() const;
  std::string job(int index) const;
  bool ended(int index) const;
  pid_t pid(int index) const;
  pid_t group(int index) const;
  // Bit s-1 stands for signal s.
  unsigned long long ignoredSignals(int index) const;

 private:
  std::string dir_;
};

}  // namespace common::testing
