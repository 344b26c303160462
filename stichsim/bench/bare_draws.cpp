// The practical limit of stichsim's largest simulation (65,535 samples of
// n = 250, p = 0.5, the dialog's labels Ho, H1, 5 %, seed 7): a bare loop
// that draws the same numbers with the same generator and decision and
// prints exactly the record of the screen the program leaves on a pipe,
// with the numbers formatted by hand and nothing else (no console, no
// screen model, no checks).
#include <cstdint>
#include <string>

#include "common/bench/bare_record.h"
#include "common/random.h"

int main() {
  constexpr int n = 250, samples = 65535, width = 75;
  bench::RecordScreen screen;
  const char* dialog[] = {
      "            *******************************************************",
      "            *      Simulationen von Stichproben                   *",
      "            *******************************************************",
      "",
      "       Ho: Ho",
      "       H1: H1",
      "       Signifikanzniveau: 5 %",
      "",
      "",
      "            Bitte geben Sie nun die \u00fcbrigen Parameter ein:",
      "",
      "               Stichprobenumfang (h\u00f6chstens 250)   n = 250",
      "",
      "               \"wahrer\" Parameter f\u00fcr Erfolg p = 0.5",
      "",
      "               Anzahl Simulationen: 65535",
      "",
      "",
      "            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ? B",
  };
  int y = 1;
  for (const char* line : dialog) screen.row(y++) = line;

  const auto header = [&] {
    screen.clear();
    screen.row(1) = "                   H y p o t h e s e n t e s t";
    screen.row(2) = "                   Ho: Ho    H1: H1    Signifikanzniveau: 5 %";
    screen.row(4) = "    65535 Stichproben-Simulationen f\u00fcr n =   250 und \"wahres\" p = 0.5000";
    y = 6;
  };
  header();

  common::Random random;
  const std::uint64_t threshold = common::Random::chanceThreshold(0.5L);
  random.seed(7, 0);
  std::string line;
  for (int sample = 1; sample <= 2; ++sample) {
    line = "Simulation Nr. ";
    bench::appendUnsigned(line, static_cast<unsigned>(sample));
    screen.row(y++) = line;
    std::string outcome;
    int successes = 0;
    for (int draw = 0; draw < n; ++draw) {
      const bool success = random.next64() < threshold;
      outcome += success ? '1' : '0';
      successes += success;
    }
    for (std::size_t at = 0; at < outcome.size(); at += width) screen.row(y++) = outcome.substr(at, width);
    line = "    Anzahl Erfolge (=1) : ";
    bench::appendUnsigned(line, static_cast<unsigned>(successes));
    screen.row(y++) = line;
    ++y;
  }
  // A line of the full 80 columns: the cursor wraps to the next row, and
  // the line's end moves it once more.
  screen.row(y) = "F\u00fcr die folgenden Simulationen werden nur noch die Anzahl der Erfolge angegeben:";
  y += 2;
  int lineCount = 15;

  // The counts as a list cut into lines at the first comma from column 71
  // on; a page holds 13 of them below its header.
  random.seed(7, 1);
  std::string list;
  const auto cutLine = [&] {
    const std::size_t length = list.find(',', width - 5) + 2;
    screen.row(y++).assign(list, 0, length);
    list.erase(0, length);
    if (++lineCount > 12) {
      lineCount = 0;
      screen.put(24, 30, " Bitte Taste dr\u00fccken .... ");
      header();
    }
  };
  for (int sample = 3; sample <= samples; ++sample) {
    int successes = 0;
    for (int draw = n; draw > 0; --draw) successes += random.next64() < threshold;
    bench::appendUnsigned(list, static_cast<unsigned>(successes));
    list += ", ";
    if (list.size() > 240)
      while (list.size() > width) cutLine();
  }
  while (!list.empty()) {
    if (list.size() > width) {
      cutLine();
    } else {
      screen.row(y++) = list;
      list.clear();
    }
  }
  screen.put(24, 20, "Eine weitere Simulation durchf\u00fchren ? (J/N) ");
  screen.writeTo(1);
  return 0;
}
