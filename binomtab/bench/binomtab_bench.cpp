// The costs that matter to the user: the product of the largest far case,
// the sum of the probabilities below its start, and a whole table of it sent
// to the printer or recorded as plain text.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "binomtab/binomtab.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "common/posix/text_record.h"

namespace {

// Receives the printed stream and keeps only its length.
class DiscardPrinter : public common::Printer {
 public:
  class Job : public common::PrintJob {
   public:
    explicit Job(std::size_t& bytes) : bytes_(bytes) {}
    bool write(std::string_view utf8) override {
      bytes_ += utf8.size();
      return true;
    }
    bool close() override { return true; }

   private:
    std::size_t& bytes_;
  };
  std::unique_ptr<common::PrintJob> open() override { return std::make_unique<Job>(bytes); }
  std::size_t bytes = 0;
};

void binomialTermLargestFarCase(benchmark::State& state) {
  for (auto _ : state) {
    common::Extended p = 0.5L;
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(binomtab::Binomtab::binomialTerm(65534, 32127, p));
  }
}
BENCHMARK(binomialTermLargestFarCase)->Unit(benchmark::kMicrosecond);

// F at the start of the far case for n = 65534: the probabilities below
// startK summed downwards from B(n,p;startK). The argument is p in units of
// 0.0001; the counter steps is the number of terms added.
void lowerTailLargestFarCase(benchmark::State& state) {
  common::ScriptedKeys keys("");
  common::NullTerminal terminal;
  DiscardPrinter printer;
  common::Console console(keys, terminal, printer);
  binomtab::Binomtab program(console);
  program.n = 65534;
  program.p = static_cast<common::Extended>(state.range(0)) / 10000;
  program.q = 1 - program.p;
  program.findStartingPoint();
  binomtab::Binomtab::Cumulative f{};
  for (auto _ : state) {
    f = program.cumulativeFrom(program.startK, program.probB);
    benchmark::DoNotOptimize(f);
  }
  state.counters["startK"] = program.startK;
  state.counters["steps"] = f.steps;
  state.counters["belowStart"] = static_cast<double>(f.value - program.probB);
}
BENCHMARK(lowerTailLargestFarCase)->Arg(5000)->Arg(9999)->Unit(benchmark::kMicrosecond);

// The whole program for n = 65534, p = 0.5 on the printer: dialog, start
// product, about a thousand rows, twenty page breaks, repeat prompt.
void wholeTableToPrinter(benchmark::State& state) {
  const std::string script = "65534\r0.5\rD\rj\r" + std::string(40, ' ');
  std::size_t printed = 0;
  for (auto _ : state) {
    common::ScriptedKeys keys(script);
    common::NullTerminal terminal;
    DiscardPrinter printer;
    common::Console console(keys, terminal, printer);
    binomtab::Binomtab program(console);
    if (program.run() != 0) state.SkipWithError("the run did not end normally");
    printed = printer.bytes;
  }
  state.counters["printedBytes"] = static_cast<double>(printed);
}
BENCHMARK(wholeTableToPrinter)->Unit(benchmark::kMillisecond);

// The same table on the screen, recorded as plain text into /dev/null as
// for a piped standard output, with a key line for every page break: the
// program's own work in the piped run, without the process around it.
void wholeTableRecorded(benchmark::State& state) {
  std::string script = "65534\r0.5\rB\r";
  for (int i = 0; i < 200; ++i) script += " \r";
  script += "n\r";
  const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) return state.SkipWithError("no /dev/null");
  for (auto _ : state) {
    common::ScriptedKeys keys(script);
    keys.comeInLines();
    common::posix::TextRecordTerminal record(sink);
    DiscardPrinter printer;
    common::Console console(keys, record, printer);
    record.attach(console.screen());
    binomtab::Binomtab program(console);
    if (program.run() != 0) state.SkipWithError("the run did not end normally");
  }
  ::close(sink);
}
BENCHMARK(wholeTableRecorded)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
