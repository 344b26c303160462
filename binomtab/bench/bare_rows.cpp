// The practical limit of binomtab 65534 0.5: a bare loop that computes the
// same rows with the same start value and recurrence in the extended real
// and prints exactly what the program prints for that dialog, with the
// numbers formatted by hand and nothing else (no console, no screen
// model, no checks). Without an argument, the record of the screen as on
// a pipe; with D, the printed run: the screen's record on standard output
// and the table as one job to lp.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "common/bench/bare_record.h"

extern char** environ;

namespace {

using bench::appendFixed;
using bench::appendUnsigned;

constexpr unsigned n = 65534;
constexpr long double p = 0.5L, q = 1 - p;

// B(n,p;k) as a running product that pairs each factor (m+i)/i with one p
// and one q; for p = 1/2 eight steps at a time take their p and q as 2^-16.
long double binomialTerm(unsigned k) {
  const unsigned m = n - k > k ? n - k : k, r = n - m;
  const long double f = n - k > k ? q : p;
  long double result = 1;
  unsigned i = 1;
  while (i + 7 <= r && result < 0x1p16000L) {
    for (const unsigned block = i + 8; i < block; ++i) result = static_cast<long double>(m + i) * result / i;
    result = result * 0x1p-16L;
  }
  for (; i <= r; ++i) result = static_cast<long double>(m + i) * result / i * p * q;
  for (unsigned j = 1; j <= m - r; ++j) result = result * f;
  return result;
}

// The probabilities up to k, summed downwards until they no longer count.
long double cumulativeTo(unsigned k, long double b) {
  const long double a = q / p;
  long double f = b;
  for (unsigned j = k; j > 0; --j) {
    b = (a * (static_cast<long double>(j) / static_cast<long double>(n - j + 1))) * b;
    f = f + b;
    if (b < 1e-25L * f) break;
  }
  return f;
}

void appendRow(std::string& line, unsigned k, long double b, long double f) {
  appendUnsigned(line, k, 32);
  appendFixed(line, b, 4, 12);
  appendFixed(line, f, 4, 12);
}

}  // namespace

int main(int argc, char** argv) {
  const bool printed = argc > 1 && argv[1][0] == 'D';
  bench::RecordScreen screen;
  const char* dialog[] = {
      "            *******************************************************",
      "            *      Berechnung von Binomialverteilungen            *",
      "            *******************************************************",
      "",
      "",
      "            Bitte geben Sie die Parameter ein:",
      "",
      "                                     n = 65534",
      "",
      "                                     p = 0.5",
      "",
      "",
  };
  int y = 1;
  for (const char* line : dialog) screen.row(y++) = line;
  screen.row(y++) = std::string("            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ? ") + (printed ? "D" : "B");
  if (printed) {
    screen.row(++y) = "                     Drucker eingeschaltet ? (j/n)";
    screen.row(++y) = "j";
  }
  screen.clear();

  const long double mu = n * p, s = std::sqrt(mu * q);
  const auto start = static_cast<unsigned>(std::nearbyint(mu - 5 * s));
  std::string line = "Der Erwartungswert \u00b5 liegt bei : ";
  appendFixed(line, mu, 2, 6);
  screen.row(1) = line;
  screen.row(3) = "Als Startwert wird daher gew\u00e4hlt k = \u00b5 - 5*s";
  line = "                                   = ";
  appendUnsigned(line, start);
  screen.row(4) = line;
  screen.row(7) = " Bitte etwas Geduld !!!";
  screen.clear();

  // The table: on the screen from row 5 of each page, or as the job's lines.
  std::string job;
  const std::string title = "                   Binomialverteilung f\u00fcr n = 65534 und p = 0.5000";
  const std::string columns = "                               k    B(n,p;k)   F(n,p;k)  ";
  const std::string rule = "                           ------------------------------- ";
  const auto header = [&] {
    if (printed) {
      job += title + "\r\n\r\n" + columns + "\r\n" + rule + "\r\n";
    } else {
      screen.clear();
      screen.row(1) = title;
      screen.row(3) = columns;
      screen.row(4) = rule;
      y = 5;
    }
  };
  const auto emit = [&](const std::string& text) {
    if (printed) job += text + "\r\n";
    else screen.row(y++) = text;
  };

  long double b = binomialTerm(start);
  long double f = cumulativeTo(start, b);
  header();
  line = std::string();
  appendUnsigned(line, start, 32);
  line += "      ";
  appendFixed(line, b, 4, 6);
  line += "      ";
  appendFixed(line, f, 4, 6);
  emit(line);

  const int pageLimit = printed ? 50 : 17;
  int lineCount = 1, elided = 0;
  for (unsigned k = start;; ++k) {
    if (lineCount > pageLimit) {
      lineCount = 0;
      screen.put(24, 30, " Bitte Taste dr\u00fccken .... ");
      header();
    }
    b = ((p / q) * (static_cast<long double>(n - k) / static_cast<long double>(k + 1))) * b;
    f = f + b;
    if (b < 0.00005L && f < 0.00005L) {
      if (++elided == 1) {
        ++lineCount;
        emit("                            ........");
      } else if (printed) {
        // The progress number on the screen, where the table is not.
        line.clear();
        appendUnsigned(line, k);
        screen.put(1, 1, line);
      }
    } else {
      ++lineCount;
      line.clear();
      appendRow(line, k + 1, b, f);
      emit(line);
      if (f > 0.99995L && k < n - 1) {
        emit("                             ........");
        line.clear();
        appendRow(line, n, 0, f);
        emit(line);
        break;
      }
    }
    if (k == n - 1) break;
  }

  if (printed) {
    int fds[2];
    if (::pipe(fds) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char name[] = "lp";
    char* lpArgv[] = {name, nullptr};
    pid_t pid = 0;
    if (::posix_spawnp(&pid, name, &actions, nullptr, lpArgv, environ) != 0) return 1;
    ::close(fds[0]);
    bench::RecordScreen::writeAll(fds[1], job);
    ::close(fds[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
  }
  screen.put(24, 20, "Eine weitere Binomialverteilung berechnen ? (J/N) ");
  screen.writeTo(1);
  return 0;
}
