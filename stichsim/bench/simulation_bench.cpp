// The report of 65,535 samples of n = 250 (16.4 million draws) sent to a
// printer that discards it, against bare loops that draw the same random
// numbers and write nothing: one compares each draw as a real with p, the
// other its bits with the integer threshold of p.
#include <benchmark/benchmark.h>

#include "common/console.h"
#include "common/doubles/null_terminal.h"
#include "stichsim/stichsim.h"

namespace {

constexpr std::uint64_t seed = 2024;
constexpr int sampleSize = 250;
constexpr int samples = 65535;
constexpr long double probability = 0.5L;

class DiscardPrinter : public common::Printer {
  class Job : public common::PrintJob {
   public:
    bool write(std::string_view utf8) override {
      benchmark::DoNotOptimize(utf8.data());
      return true;
    }
    bool close() override { return true; }
  };

 public:
  std::unique_ptr<common::PrintJob> open() override { return std::make_unique<Job>(); }
};

// Answers the dialog, then any key for every page break.
class DialogThenAnyKey : public common::KeySource {
 public:
  common::Key next() override {
    static constexpr std::string_view dialog = "D\rj\r";
    return common::Key::character(at_ < dialog.size() ? dialog[at_++] : U'x');
  }

 private:
  std::size_t at_ = 0;
};

void reportToPrinter(benchmark::State& state) {
  DialogThenAnyKey keys;
  common::NullTerminal terminal;
  DiscardPrinter printer;
  common::Console console(keys, terminal, printer);
  stichsim::Stichsim program(console);
  program.seedRandom = [](common::Random& random) { random.seed(seed); };
  program.n = sampleSize;
  program.p = probability;
  program.simulationCount = samples;
  program.nText = common::integerToText(sampleSize, 5);
  program.pText = common::realToText(probability, 5, 4);
  program.simulationCountText = common::integerToText(samples, 0);
  program.report.chooseOutputDevice();
  for (auto _ : state) {
    program.runDetailedSimulations();
    program.writeSeparatorLine();
    program.runCountOnlySimulations();
  }
  state.counters["draws"] =
      benchmark::Counter(double(samples) * sampleSize, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(reportToPrinter)->Unit(benchmark::kMillisecond);

// The same numbers: each phase starts from the seed; `success` decides a
// draw from the generator.
template <typename Success>
void drawAll(benchmark::State& state, Success success) {
  common::Random random;
  for (auto _ : state) {
    random.seed(seed);
    int successes = 0;
    for (int s = 0; s < samples; ++s) {
      if (s == 2) random.seed(seed);
      for (int draw = 0; draw < sampleSize; ++draw)
        if (success(random)) ++successes;
    }
    benchmark::DoNotOptimize(successes);
  }
  state.counters["draws"] =
      benchmark::Counter(double(samples) * sampleSize, benchmark::Counter::kIsIterationInvariantRate);
}

void bareDraws(benchmark::State& state) {
  drawAll(state, [](common::Random& random) { return random.uniformReal() < probability; });
}
BENCHMARK(bareDraws)->Unit(benchmark::kMillisecond);

// The same numbers and decisions, each draw's bits compared with the
// integer threshold of p.
void bareDrawsByThreshold(benchmark::State& state) {
  const std::uint64_t threshold = common::Random::chanceThreshold(probability);
  drawAll(state, [threshold](common::Random& random) { return random.next64() < threshold; });
}
BENCHMARK(bareDrawsByThreshold)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
