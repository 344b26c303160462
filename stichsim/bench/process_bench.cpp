// The whole stichsim process for 65,535 samples of n = 250: piped and
// drawn on a terminal, against a bare loop that draws the same numbers and
// prints the counts, all measured in the same run. Wall-clock time per
// run; cpu_ms is the process's own user and system time, bytes what it
// wrote.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "common/bench/process_run.h"

namespace {

// The program measured: STICHSIM_UNDER_TEST names another build of it.
std::string program() {
  const char* other = std::getenv("STICHSIM_UNDER_TEST");
  return other ? other : PROGRAM;
}

void bareLoop(benchmark::State& state) { bench::measureProcess(state, {BARE_LOOP}, "", false); }
BENCHMARK(bareLoop)->UseManualTime()->Unit(benchmark::kMillisecond);

// The dialog and a key for every page break, one per line.
void piped(benchmark::State& state) {
  std::string keys = "Ho\nH1\n5 %\n250\n0.5\n65535\nB\n";
  for (int i = 0; i < 400; ++i) keys += " \n";
  bench::measureProcess(state, {program()}, keys + "n\n", false);
}
BENCHMARK(piped)->UseManualTime()->Unit(benchmark::kMillisecond);

// On a pseudo-terminal whose output is read and counted, with the keys
// typed ahead: TERM=xterm erases in the background colour, vt100 does not.
void onTerminal(benchmark::State& state) {
  const std::string typed = "Ho\rH1\r5 %\r250\r0.5\r65535\rB\r" + std::string(400, ' ') + "n";
  bench::measureProcess(state, {program()}, typed, true, {state.range(0) ? "TERM=xterm" : "TERM=vt100"});
}
BENCHMARK(onTerminal)->ArgName("bce")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
