// What the terminal backend costs: bytes sent to the terminal for typical
// screen changes (reported as counters), and the time from starting a
// program to its first drawn screen on a pseudo-terminal.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/scripted_keys.h"
#include "common/vt/screen_renderer.h"

extern char** environ;

namespace {

using namespace common;

// Counts the bytes each present sends to an 80 x 25 terminal, with
// background colour erase (argument 1) or without (0).
class CountingTerminal : public Terminal {
 public:
  explicit CountingTerminal(bool backgroundColourErase) { renderer.setTerminal(80, 25, backgroundColourErase); }
  void present(Screen& screen) override {
    last = renderer.render(screen).size();
    total += last;
  }
  vt::ScreenRenderer renderer;
  std::size_t last = 0;
  std::size_t total = 0;
};

struct BenchConsole {
  // Every write operation reaches the terminal: the bytes of each change.
  explicit BenchConsole(const benchmark::State& state) : terminal(state.range(0) != 0) {
    console.setFlushInterval({});
    console.startConsole();
  }
  ScriptedKeys keys;
  CountingTerminal terminal;
  CapturePrinter printer;
  Console console{keys, terminal, printer};
};

// A progress number rewritten in place: gotoXY to its start, then the
// number right-aligned in ten columns, as a program counting its samples.
void rewriteDigitsInPlace(benchmark::State& state) {
  BenchConsole b(state);
  b.console.write(U"Stichprobe Nr.");
  std::int64_t n = 0;
  std::size_t most = 0, sum = 0, count = 0;
  for (auto _ : state) {
    const std::size_t before = b.terminal.total;
    b.console.gotoXY(15, 1);
    b.console.writeInteger(b.console.output(), n, 10);
    n = (n + 1) % 1000000;  // from one digit changing up to all six
    const std::size_t bytes = b.terminal.total - before;
    most = std::max(most, bytes);
    sum += bytes;
    ++count;
  }
  state.counters["bytes_max"] = static_cast<double>(most);
  state.counters["bytes_mean"] = static_cast<double>(sum) / static_cast<double>(count);
}
BENCHMARK(rewriteDigitsInPlace)->ArgName("bce")->Arg(1)->Arg(0);

// One more full row of text at the bottom of a full screen, and the line
// end that scrolls it up.
void scrollOneRow(benchmark::State& state) {
  BenchConsole b(state);
  const Text row = U"k = 12345   B(n,p;k) = 0.0123   F(n,p;k) = 0.4567   " + Text(27, U'-');  // 79 characters
  for (int i = 0; i < 25; ++i) b.console.writeLine(row);
  std::size_t mostScroll = 0, mostLine = 0;
  for (auto _ : state) {
    const std::size_t before = b.terminal.total;
    b.console.write(row);  // the row's characters on row 25
    const std::size_t afterText = b.terminal.total;
    mostLine = std::max(mostLine, afterText - before);
    b.console.writeLineEnd(b.console.output());  // CR LF: the screen scrolls one row
    mostScroll = std::max(mostScroll, b.terminal.total - afterText);
  }
  state.counters["row_characters"] = static_cast<double>(row.size());
  state.counters["bytes_row_max"] = static_cast<double>(mostLine);
  state.counters["bytes_scroll_max"] = static_cast<double>(mostScroll);
}
BENCHMARK(scrollOneRow)->ArgName("bce")->Arg(1)->Arg(0);

// The same, with a short line (most of the scrolled-in row blank).
void scrollShortLine(benchmark::State& state) {
  BenchConsole b(state);
  for (int i = 0; i < 25; ++i) b.console.writeLine(U"Zeile");
  std::size_t most = 0;
  for (auto _ : state) {
    const std::size_t before = b.terminal.total;
    b.console.writeLine(U"Zeile 26, kurz");
    most = std::max(most, b.terminal.total - before);
  }
  state.counters["row_characters"] = 14;
  state.counters["bytes_line_and_scroll_max"] = static_cast<double>(most);
}
BENCHMARK(scrollShortLine)->ArgName("bce")->Arg(1)->Arg(0);

// Every cell drawn again (after a resume or resize) on a screen of one
// colour full of text.
void fullRedrawOneColour(benchmark::State& state) {
  Screen screen;
  screen.setTextColor(14);
  screen.setTextBackground(1);
  screen.clearScreen();
  for (int i = 0; i < 80 * 25 - 1; ++i) screen.write(U'a' + static_cast<char32_t>(i % 26));
  vt::ScreenRenderer renderer;
  renderer.setTerminal(80, 25, state.range(0) != 0);
  std::size_t bytes = 0;
  for (auto _ : state) {
    renderer.invalidate();
    for (int y = 1; y <= 25; ++y) screen.clearToEndOfLine();  // mark rows changed
    screen.gotoXY(80, 25);
    bytes = renderer.render(screen).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(fullRedrawOneColour)->ArgName("bce")->Arg(1)->Arg(0);

// A screen of text cleared in new colours with a title written on it, as a
// program starting a new page.
void clearInNewColours(benchmark::State& state) {
  BenchConsole b(state);
  for (int i = 0; i < 24; ++i) b.console.writeLine(U"Zeile mit etwas Text, die beim Löschen verschwindet");
  std::size_t bytes = 0;
  int colour = 0;
  for (auto _ : state) {
    colour = (colour + 1) % 8;
    b.console.setTextBackground(colour);
    const std::size_t before = b.terminal.total;
    b.console.clearScreen();
    b.console.write(U"Titel");
    bytes = b.terminal.total - before;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(clearInNewColours)->ArgName("bce")->Arg(1)->Arg(0);

// A new page of random counts over the last one, as stichsim lists its
// samples: 13 rows of 15 three-digit counts with comma and blank, drawn
// with background colour erase or without.
void newPageOfCounts(benchmark::State& state) {
  vt::ScreenRenderer renderer;
  renderer.setTerminal(80, 25, state.range(0) != 0);
  Screen screen;
  screen.setTextColor(14);
  screen.setTextBackground(1);
  screen.clearScreen();
  std::uint64_t random = 88172645463325252u;
  constexpr int counts = 13 * 15;
  auto writePage = [&] {
    screen.gotoXY(1, 6);
    for (int i = 0; i < counts; ++i) {
      random ^= random << 13;
      random ^= random >> 7;
      random ^= random << 17;
      // About binomial(250, 0.5): 125 +- 8.
      const int count = 125 + static_cast<int>(random % 17) - 8;
      for (char c : std::to_string(count) + ", ") screen.write(static_cast<char32_t>(c));
      if (i % 15 == 14) {
        screen.carriageReturn();
        screen.lineFeed();
      }
    }
  };
  writePage();
  renderer.render(screen);
  std::size_t bytes = 0, pages = 0;
  for (auto _ : state) {
    writePage();
    bytes += renderer.render(screen).size();
    ++pages;
  }
  state.counters["bytes_page"] = static_cast<double>(bytes) / static_cast<double>(pages);
  state.counters["bytes_count"] = static_cast<double>(bytes) / static_cast<double>(pages * counts);
}
BENCHMARK(newPageOfCounts)->ArgName("bce")->Arg(1)->Arg(0);

// Start the demo program on a pseudo-terminal of 80 x 25 and wait until its
// first screen ("Bereit") has arrived; then a key ends it.
void startUpToFirstScreen(benchmark::State& state) {
  for (auto _ : state) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(master, TIOCSWINSZ, &size);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, slave, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    std::string path = CONSOLE_DEMO, scenario = "ready";
    char* argv[] = {path.data(), scenario.data(), nullptr};
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    std::string seen;
    char buffer[4096];
    while (seen.find("Bereit") == std::string::npos) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 5000) <= 0) break;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    [[maybe_unused]] ssize_t written = ::write(master, "x", 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(slave);
    ::close(master);
    if (seen.find("Bereit") == std::string::npos) state.SkipWithError("no first screen");
  }
}
BENCHMARK(startUpToFirstScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
