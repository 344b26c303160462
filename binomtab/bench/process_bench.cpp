// The whole binomtab process for n = 65534, p = 0.5 (about 1,300 rows,
// 76 pages): piped, printed to a stand-in lp, and drawn on a terminal,
// against a bare loop that computes and prints the same rows, all measured
// in the same run. Wall-clock time per run; cpu_ms is the process's own
// user and system time, bytes what it wrote.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/bench/process_run.h"

namespace {

// The program measured: BINOMTAB_UNDER_TEST names another build of it.
std::string program() {
  const char* other = std::getenv("BINOMTAB_UNDER_TEST");
  return other ? other : PROGRAM;
}

// The dialog and a key for every page break, one per line.
std::string keys(char device) {
  std::string script = "65534\n0.5\n";
  script += device;
  script += '\n';
  if (device == 'D') script += "j\n";
  for (int i = 0; i < 200; ++i) script += " \n";
  return script + "n\n";
}

void bareLoop(benchmark::State& state) { bench::measureProcess(state, {BARE_LOOP}, "", false); }
BENCHMARK(bareLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

void piped(benchmark::State& state) { bench::measureProcess(state, {program()}, keys('B'), false); }
BENCHMARK(piped)->UseManualTime()->Unit(benchmark::kMillisecond);

// lp stands in as a program that reads the job and throws it away
// (argument 1), or as a shell script that runs cat for it (argument 0: two
// programs to start, as the first figures of this benchmark were taken).
void printedToStandInLp(benchmark::State& state) {
  char dir[] = "/tmp/bench-lp-XXXXXX";
  if (!::mkdtemp(dir)) return state.SkipWithError("no temporary directory");
  const std::string lp = std::string(dir) + "/lp";
  if (state.range(0)) {
    if (::symlink(STAND_IN_LP, lp.c_str()) != 0) return state.SkipWithError("no stand-in for lp");
  } else {
    std::ofstream(lp) << "#!/bin/sh\nexec cat > /dev/null\n";
    ::chmod(lp.c_str(), 0755);
  }
  const char* path = std::getenv("PATH");
  bench::measureProcess(state, {program()}, keys('D'), false,
                        {"PATH=" + std::string(dir) + ":" + (path ? path : "/usr/bin:/bin")});
  ::unlink(lp.c_str());
  ::rmdir(dir);
}
BENCHMARK(printedToStandInLp)->ArgName("compiled")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// On a pseudo-terminal whose output is read and counted, with the keys
// typed ahead: TERM=xterm erases in the background colour, vt100 does not.
// Keys typed ahead are taken without a wait, so the pages between them are
// not sent; the terminal byte tests measure a run that shows every page.
void onTerminal(benchmark::State& state) {
  std::string typed = "65534\r0.5\rB\r" + std::string(200, ' ') + "n";
  bench::measureProcess(state, {program()}, typed, true, {state.range(0) ? "TERM=xterm" : "TERM=vt100"});
}
BENCHMARK(onTerminal)->ArgName("bce")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// In tmux (80 x 25, its own TERM), keys from a file (taken without a wait,
// as typed ahead): until tmux has taken all of the output and the program
// has ended; and tmux alone.
void inTmux(benchmark::State& state) {
  char dir[] = "/tmp/bench-tmux-XXXXXX";
  if (!::mkdtemp(dir)) return state.SkipWithError("no temporary directory");
  const std::string input = std::string(dir) + "/keys";
  std::ofstream(input) << keys('B');
  // Argument 0 runs nothing in its place: what tmux itself takes.
  const std::string run = state.range(0) ? program() + " < " + input : std::string("true");
  int iteration = 0;
  for (auto _ : state) {
    // A server of its own each time, so that no ending one is met.
    const std::string socket = "bench-" + std::to_string(::getpid()) + "-" + std::to_string(iteration++);
    // The session stays (sleep) until the waiting client has the signal.
    const std::string command = run + "; tmux -L " + socket + " wait-for -S done; sleep 10";
    const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
    const auto start = std::chrono::steady_clock::now();
    const int started = std::system((tmux + "new-session -d -x 80 -y 25 '" + command + "'").c_str());
    const int ended = std::system((tmux + "wait-for done").c_str());
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    [[maybe_unused]] const int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());
    if (started != 0 || ended != 0) {
      std::fprintf(stderr, "tmux: %d %d\n", started, ended);
      return state.SkipWithError("tmux did not run the program");
    }
  }
  ::unlink(input.c_str());
  ::rmdir(dir);
}
BENCHMARK(inTmux)->ArgName("program")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
