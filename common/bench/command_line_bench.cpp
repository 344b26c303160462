// Whole-process CPU of the command-line modes against bare loops that
// compute and print the same rows: each command runs `runs` times with its
// output to /dev/null; the figures are user + system time per run, taken
// from the children's resource usage. Run by hand, not by ctest:
//   build/default/common/command_line_bench [runs]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// CPU seconds of one run of argv, output to /dev/null; -1 when it failed.
double cpuSeconds(const std::vector<const char*>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double average(const std::vector<const char*>& argv, int runs) {
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    const double s = cpuSeconds(argv);
    if (s < 0) {
      std::fprintf(stderr, "%s failed\n", argv[0]);
      std::exit(1);
    }
    total += s;
  }
  return total / runs;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 50;
  struct Pair {
    const char* name;
    std::vector<const char*> program, baseline;
  };
  const Pair pairs[] = {
      {"binomtab --csv 65534 0.5", {BINOMTAB, "--csv", "65534", "0.5"}, {BASELINE_BINOMTAB, "65534", "0.5"}},
      {"heiltest 32767 32767 32767 1",
       {HEILTEST, "32767", "32767", "32767", "1"},
       {BASELINE_HEILTEST, "32767", "32767", "32767", "1"}},
  };
  std::printf("%-32s %12s %12s %8s   (CPU per run, %d runs)\n", "command", "program ms", "bare loop ms", "ratio", runs);
  for (const Pair& pair : pairs) {
    const double program = average(pair.program, runs), baseline = average(pair.baseline, runs);
    std::printf("%-32s %12.3f %12.3f %8.2f\n", pair.name, program * 1e3, baseline * 1e3, program / baseline);
  }
  return 0;
}
