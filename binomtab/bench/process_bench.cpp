// The whole binomtab process for n = 65534, p = 0.5 (about 1,140 rows, 57
// pages): piped, printed to a stand-in lp and drawn on a terminal, each
// against a bare loop that prints exactly the same (checked before the
// rounds), and on a terminal with a key every 10 or 100 ms, as a person
// types; all cases interleaved. Options: --rounds=N --only=TEXT --seed=N.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// In tmux (80 x 25, its own TERM), keys from a file (taken without a wait,
// as typed ahead): until tmux has taken all of the output and the program
// has ended; or tmux alone, with nothing run in the program's place.
bench::ProcessResult inTmux(const std::string& keysFile, bool withProgram) {
  static int iteration = 0;
  const std::string run = withProgram ? program() + " < " + keysFile : std::string("true");
  // A server of its own each time, so that no ending one is met; the
  // session stays (sleep) until the waiting client has the signal.
  const std::string socket = "bench-" + std::to_string(::getpid()) + "-" + std::to_string(iteration++);
  const std::string command = run + "; tmux -L " + socket + " wait-for -S done; sleep 10";
  const std::string tmux = "tmux -L " + socket + " -f /dev/null ";
  bench::ProcessResult r;
  const auto start = std::chrono::steady_clock::now();
  const int started = std::system((tmux + "new-session -d -x 80 -y 25 '" + command + "'").c_str());
  const int ended = std::system((tmux + "wait-for done").c_str());
  r.wallSeconds = bench::detail::seconds(std::chrono::steady_clock::now() - start);
  [[maybe_unused]] const int killed = std::system((tmux + "kill-server 2>/dev/null").c_str());
  r.exitStatus = started == 0 && ended == 0 ? 0 : 1;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::parseOptions(argc, argv, 9);
  char dir[] = "/tmp/bench-binomtab-XXXXXX";
  if (!::mkdtemp(dir)) return 2;
  const std::string folder = dir;
  // lp stands in as a program that reads the job and throws it away.
  const std::string lp = folder + "/lp";
  if (::symlink(STAND_IN_LP, lp.c_str()) != 0) return 2;
  const char* path = std::getenv("PATH");
  const std::string withLp = "PATH=" + folder + ":" + (path ? path : "/usr/bin:/bin");
  const std::string keysFile = folder + "/keys";
  std::ofstream(keysFile) << keys('B');

  using bench::ProcessCase;
  const ProcessCase bare("bare loop piped", {BARE_LOOP});
  const ProcessCase piped = ProcessCase("piped", {program()}, keys('B')).against(bare.name);
  const ProcessCase barePrinted = ProcessCase("bare loop printed", {BARE_LOOP, "D"}).with(withLp);
  const ProcessCase printed = ProcessCase("printed", {program()}, keys('D')).with(withLp).against(barePrinted.name);

  // The checks: the bare loops print what the program prints, to the
  // screen's record and to lp alike.
  const std::string record = bench::requireNormalEnd(piped).output;
  bench::requireSameOutput("piped", record, bench::requireNormalEnd(bare).output);
  const std::string jobFile = folder + "/job";
  ProcessCase check = printed;
  check.environment.push_back("BENCH_LP_COPY=" + jobFile);
  const std::string printedRecord = bench::requireNormalEnd(check).output;
  const std::string job = readFile(jobFile);
  check = barePrinted;
  check.environment.push_back("BENCH_LP_COPY=" + jobFile);
  bench::requireSameOutput("printed, on the screen", printedRecord, bench::requireNormalEnd(check).output);
  bench::requireSameOutput("printed, the job", job, readFile(jobFile));
  if (job.empty()) return std::fprintf(stderr, "FAILED: the printed run gave lp no job\n"), 1;

  // Keys typed ahead are taken without a wait, so the pages between them
  // are not sent; paced keys show every page. TERM=xterm erases in the
  // background colour, vt100 does not.
  std::size_t pages = 0;
  for (std::size_t at = 0; (at = record.find("Bitte Taste", at)) != std::string::npos; ++at) ++pages;
  const std::string typed = "65534\r0.5\rB\r" + std::string(200, ' ') + "n";
  const ProcessCase bareOnTerminal = ProcessCase("bare loop on a terminal", {BARE_LOOP}).on(true);
  bench::requireSameOutput("on a terminal", record, bench::requireNormalEnd(bareOnTerminal).output);
  std::vector<ProcessCase> cases = {bare, piped, barePrinted, printed, bareOnTerminal};
  for (const char* term : {"xterm", "vt100"}) {
    cases.push_back(ProcessCase(std::string("on a terminal, ") + term, {program()}, typed)
                        .on(true)
                        .with(std::string("TERM=") + term)
                        .against(bareOnTerminal.name));
    for (const int pace : {10, 100})
      cases.push_back(ProcessCase("keys every " + std::to_string(pace) + " ms, " + term, {program()}, "65534\r0.5\rB\r")
                          .on(true)
                          .with(std::string("TERM=") + term)
                          .paced(std::string(pages, ' ') + "n", pace));
  }
  // From the device answer to the first page of the table on a terminal,
  // and from a key to each of the next five pages (their median).
  const auto pageTime = [&](bool first) {
    const std::vector<double> times = bench::pageTimes({program()}, "TERM=xterm", "65534\r0.5\r", "Ausgabe auf dem",
                                                       "B\r", "Bitte Taste", "     ");
    bench::ProcessResult r;
    r.exitStatus = times.size() == 6 ? 0 : 1;
    if (r.exitStatus == 0) r.wallSeconds = first ? times[0] : bench::detail::quantile({times.begin() + 1, times.end()}, 0.5);
    return r;
  };
  cases.push_back(ProcessCase("B to the first page, xterm", {}).runs([&] { return pageTime(true); }));
  cases.push_back(ProcessCase("a key to the next page, xterm", {}).runs([&] { return pageTime(false); }));
  cases.push_back(ProcessCase("tmux alone", {}).runs([&] { return inTmux(keysFile, false); }));
  cases.push_back(ProcessCase("in tmux", {}).against("tmux alone").runs([&] { return inTmux(keysFile, true); }));
  std::printf("binomtab 65534 0.5: %zu pages, the bare loops' output checked against the program's\n", pages + 1);
  bench::runInterleaved(cases, options);

  ::unlink(lp.c_str());
  ::unlink(jobFile.c_str());
  ::unlink(keysFile.c_str());
  ::rmdir(dir);
  return 0;
}
