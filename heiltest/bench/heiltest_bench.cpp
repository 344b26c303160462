// The largest accepted data set end to end, and the cost of the 6-byte
// real's multiplication and division next to native double.
#include <benchmark/benchmark.h>

#include <functional>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "heiltest/heiltest.h"

namespace {

using heiltest::Heiltest;
using heiltest::SixByteReal;

// Counts the lines that scroll off the screen.
struct LineCounter : common::ScreenListener {
  void rowScrolledOff(const common::Row&) override { ++rows; }
  void screenClearing(const std::array<common::Row, common::screenRows>&) override {}
  long rows = 0;
};

// N1 = N2 = W = 32767 with the given bound: the start product of 32767
// factors and every result line, written to the screen model.
void tabulateLargest(benchmark::State& state, const char* bound) {
  long lines = 0;
  for (auto _ : state) {
    common::ScriptedKeys keys;
    common::NullTerminal terminal;
    common::CapturePrinter printer;
    common::Console console(keys, terminal, printer);
    LineCounter counter;
    console.screen().setListener(&counter);
    Heiltest program(console);
    program.N1 = program.N2 = program.W = SixByteReal{32767};
    program.probabilityBound = SixByteReal::fromDecimal(common::fromUtf8(bound));
    if (console.run([&] { program.tabulateCumulative(); }) != 0) state.SkipWithError("runtime error");
    int shown = 0;
    for (int y = 1; y <= common::screenRows; ++y)
      if (console.screen().row(y)[0].ch != U' ') ++shown;
    lines = counter.rows + shown;
  }
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK_CAPTURE(tabulateLargest, bound_0_05, "0.05")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tabulateLargest, bound_0_95, "0.95")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tabulateLargest, bound_1, "1")->Unit(benchmark::kMillisecond);

// The whole program through its dialog.
void wholeProgramLargest(benchmark::State& state) {
  for (auto _ : state) {
    common::ScriptedKeys keys("1\r32767\r32767\r32767\ry\r");
    common::NullTerminal terminal;
    common::CapturePrinter printer;
    common::Console console(keys, terminal, printer);
    Heiltest program(console);
    if (program.run() != 0) state.SkipWithError("runtime error");
  }
}
BENCHMARK(wholeProgramLargest)->Unit(benchmark::kMillisecond);

// Dependent chains (x := x op a, x := x op b) whose operands stay in range
// for ever: the latency of one operation.
template <typename Real, typename Operation>
void chain(benchmark::State& state, Real a, Real b, Operation op) {
  benchmark::DoNotOptimize(a);
  benchmark::DoNotOptimize(b);
  Real x{3};
  for (auto _ : state) {
    x = op(x, a);
    benchmark::DoNotOptimize(x);
    x = op(x, b);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(2 * state.iterations());
}

const SixByteReal sixA = SixByteReal::fromDecimal(U"1.000001");
const SixByteReal sixB = SixByteReal::fromDecimal(U"0.999999");

void sixByteMultiply(benchmark::State& state) { chain(state, sixA, sixB, std::multiplies<>{}); }
void sixByteDivide(benchmark::State& state) { chain(state, sixA, sixB, std::divides<>{}); }
void doubleMultiply(benchmark::State& state) { chain(state, 1.000001, 0.999999, std::multiplies<>{}); }
void doubleDivide(benchmark::State& state) { chain(state, 1.000001, 0.999999, std::divides<>{}); }
BENCHMARK(sixByteMultiply);
BENCHMARK(sixByteDivide);
BENCHMARK(doubleMultiply);
BENCHMARK(doubleDivide);

}  // namespace

BENCHMARK_MAIN();
