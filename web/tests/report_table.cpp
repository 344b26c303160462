// Whole runs of the three programs on a table of inputs, with scripted keys:
// every printed report and every final screen, as text on standard output.
// The native build and the web build (run by Node.js) must write the same
// bytes, the extended real in hardware there and in software here.
#include <cstdio>
#include <string>

#include "binomtab/binomtab.h"
#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/null_terminal.h"
#include "common/doubles/scripted_keys.h"
#include "heiltest/heiltest.h"
#include "stichsim/stichsim.h"

namespace {

struct Run {
  const char* program;
  std::string keys;
};

// Enough keys for every page break; the first one left over answers the
// repeat prompt with "no".
std::string pages() { return std::string(120, ' '); }

std::string screenText(const common::Screen& screen) {
  std::string out;
  for (int y = 1; y <= common::screenRows; ++y) {
    common::Text row;
    for (const common::Cell& cell : screen.row(y)) row.push_back(cell.ch);
    while (!row.empty() && row.back() == U' ') row.pop_back();
    out += common::toUtf8(row) + "\n";
  }
  return out;
}

template <typename Program, typename Prepare>
void runOne(const Run& run, Prepare prepare) {
  common::ScriptedKeys keys(run.keys);
  common::NullTerminal terminal;
  common::CapturePrinter printer;
  common::Console console(keys, terminal, printer);
  Program program(console);
  prepare(program);
  const int code = program.run();
  std::string typed = run.keys.substr(0, run.keys.find_last_not_of(' ') + 1);
  for (std::size_t i = 0; (i = typed.find('\r', i)) != std::string::npos;) typed.replace(i, 1, "|");
  std::printf("=== %s %s\n", run.program, typed.c_str());
  for (const auto& job : printer.jobs) std::printf("--- printed\n%s", job->text.c_str());
  std::printf("--- screen, exit code %d\n%s", code, screenText(console.screen()).c_str());
}

}  // namespace

int main() {
  const Run runs[] = {
      {"binomtab", "20\r0.5\rD\rj\r" + pages()},
      {"binomtab", "1000\r0.5\rD\rj\r" + pages()},
      {"binomtab", "100\r0.01\rD\rj\r" + pages()},
      {"binomtab", "137\r0.123456789\rD\rj\r" + pages()},
      {"binomtab", "2042\r0.3\rD\rj\r" + pages()},
      {"binomtab", "3000\r0.5\rD\rj\r" + pages()},
      {"binomtab", "5000\r0.999\rD\rj\r" + pages()},
      {"binomtab", "65534\r0.5\rD\rj\r" + pages()},
      {"binomtab", "65534\r0.00001\rD\rj\r" + pages()},
      {"binomtab", "30\r0.5\rB\r" + pages()},
      // Within units in the last place of the near/far boundary.
      {"binomtab", "2633\r0.415740355790676932226787240743\rD\rj\r" + pages()},
      {"binomtab", "2633\r0.4157403557906769323081024\rD\rj\r" + pages()},
      {"binomtab", "299\r0.9911950522534515006225705\rD\rj\r" + pages()},
      {"binomtab", "60346\r0.02317534494382067788229159\rD\rj\r" + pages()},
      {"stichsim", "p = 0.5\rp > 0.5\r5 %\r20\r0.5\r30\rD\rj\r" + pages()},
      {"stichsim", "\r\r\r250\r0.001\r500\rD\rj\r" + pages()},
      {"stichsim", "\r\r\r7\r0.999999\r2000\rD\rj\r" + pages()},
      {"heiltest", "0.05\r10\r12\r8\ry\r"},
      {"heiltest", "0.95\r30\r40\r35\ry\r"},
      {"heiltest", "0.01\r100\r120\r90\ry\r"},
  };
  for (const Run& run : runs) {
    const std::string program = run.program;
    if (program == "binomtab") {
      runOne<binomtab::Binomtab>(run, [](binomtab::Binomtab&) {});
    } else if (program == "stichsim") {
      runOne<stichsim::Stichsim>(
          run, [](stichsim::Stichsim& s) { s.seedRandom = [](common::Random& random) { random.seed(20241222); }; });
    } else {
      runOne<heiltest::Heiltest>(run, [](heiltest::Heiltest&) {});
    }
  }
  return 0;
}
