// Runs whole programs as processes for a benchmark and measures them
// interleaved: every case once a round, the rounds in a random order each,
// so that a change in the machine's load meets all cases alike. A case's
// input comes from a pipe or is typed on a pseudo-terminal of 80 x 25 that
// it draws on, ahead or at a person's pace (one key every so many
// milliseconds); its output is read, counted and, for the checks, kept.
// Reported per case: the median wall-clock time with its spread, the
// process's CPU time, the bytes it wrote and the reads that took them; per
// case with a limit (its bare loop), the ratio of the medians and the
// spread of the ratios within a round. pageTimes() times single pages on
// a terminal: from a key to the page it brings.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

struct ProcessResult {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the process
  std::size_t outputBytes = 0;
  std::size_t reads = 0;  // reads that took the output: at least one write of the program each
  int exitStatus = -1;
  std::string output;  // kept only when asked for
};

struct ProcessCase {
  std::string name;
  std::vector<std::string> argv;
  std::string input;  // piped, or typed ahead on the terminal
  bool onTerminal = false;
  std::vector<std::string> environment;  // "NAME=value", before the inherited ones
  // On the terminal after `input`: one key of `pacedKeys` every `paceMs`.
  std::string pacedKeys;
  int paceMs = 0;
  // The case whose median this one is measured against (its limit).
  std::string limit;
  // A run that is not a single process (tmux): replaces the above.
  std::function<ProcessResult()> custom;

  ProcessCase(std::string caseName, std::vector<std::string> arguments, std::string typed = {})
      : name(std::move(caseName)), argv(std::move(arguments)), input(std::move(typed)) {}
  ProcessCase& on(bool terminal) { return onTerminal = terminal, *this; }
  ProcessCase& with(std::string variable) { return environment.push_back(std::move(variable)), *this; }
  ProcessCase& against(std::string other) { return limit = std::move(other), *this; }
  ProcessCase& paced(std::string keys, int milliseconds) { return pacedKeys = std::move(keys), paceMs = milliseconds, *this; }
  ProcessCase& runs(std::function<ProcessResult()> run) { return custom = std::move(run), *this; }
};

namespace detail {

inline double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A pseudo-terminal of 80 x 25, its master returned and the slave's name
// set. Raw before the program starts, so that the keys typed ahead are not
// echoed; the program's own modes are the same.
inline int openTerminal(std::string& slaveName) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::grantpt(master);
  ::unlockpt(master);
  slaveName = ::ptsname(master);
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  ::ioctl(master, TIOCSWINSZ, &size);
  const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
  termios modes{};
  ::tcgetattr(slave, &modes);
  ::cfmakeraw(&modes);
  ::tcsetattr(slave, TCSANOW, &modes);
  ::close(slave);
  return master;
}

}  // namespace detail

inline ProcessResult runProcess(const ProcessCase& c, bool keepOutput = false) {
  if (c.custom) return c.custom();
  ProcessResult result;
  int inFds[2] = {-1, -1}, outFds[2] = {-1, -1};
  int master = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own either way: piped, the program finds no /dev/tty
  // to draw on; on the terminal, that is its controlling one.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  if (c.onTerminal) {
    std::string slaveName;
    master = detail::openTerminal(slaveName);
    posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
  } else {
    if (::pipe2(inFds, O_CLOEXEC) != 0 || ::pipe2(outFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
  }
  std::vector<std::string> environment = c.environment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp, args;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = c.argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s\n", args[0]);
    std::exit(2);
  }

  int outFd = master, inFd = master;
  if (!c.onTerminal) {
    ::close(inFds[0]);
    ::close(outFds[1]);
    inFd = inFds[1];
    outFd = outFds[0];
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  std::string pending = c.input;
  std::size_t paced = 0;
  auto nextKey = std::chrono::steady_clock::now();
  char buffer[65536];
  for (;;) {
    const bool typing = !pending.empty() && inFd >= 0;
    const bool pacing = pending.empty() && paced < c.pacedKeys.size();
    int timeout = 10000;
    if (pacing) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= nextKey) {
        // A key the program may no longer take once it has ended: ignored.
        if (::write(inFd, &c.pacedKeys[paced], 1) == 1) ++paced;
        else paced = c.pacedKeys.size();
        nextKey = now + std::chrono::milliseconds(c.paceMs);
        continue;
      }
      timeout = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(nextKey - now).count()) + 1;
    }
    pollfd fds[2] = {{outFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    const int ready = ::poll(fds, typing ? 2 : 1, timeout);
    if (ready < 0) break;
    if (ready == 0) {
      if (pacing) continue;
      break;  // ten seconds without output: the run has stalled
    }
    if (typing && (fds[1].revents & POLLOUT)) {
      const ssize_t n = ::write(inFd, pending.data(), pending.size());
      if (n > 0) pending.erase(0, static_cast<std::size_t>(n));
      if (pending.empty()) {
        nextKey = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.paceMs);
        if (!c.onTerminal) {
          ::close(inFd);
          inFd = -1;
        }
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(outFd, buffer, sizeof buffer);
      if (n <= 0) break;  // the end of the output (EIO on a terminal whose program ended)
      result.outputBytes += static_cast<std::size_t>(n);
      ++result.reads;
      if (keepOutput) result.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  result.wallSeconds = detail::seconds(std::chrono::steady_clock::now() - start);
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (inFd >= 0 && inFd != master) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  return result;
}

// On a terminal of 80 x 25: types `dialog`, waits for `ready` on the
// screen, then sends `answer` and takes the time until the last byte of
// what it brings, the page that shows `marker` (page 0), and so on for
// each key of `keys` (pages 1, 2, ...: the renderer sends what changed, so
// that these are told by the output ending, 30 ms without a byte). Times
// in seconds; then the program is stopped.
inline std::vector<double> pageTimes(const std::vector<std::string>& argv, const std::string& environment,
                                     const std::string& dialog, const std::string& ready, const std::string& answer,
                                     const std::string& marker, const std::string& keys) {
  std::string slaveName;
  const int master = detail::openTerminal(slaveName);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  std::vector<std::string> env = {environment};
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::vector<char*> envp, args;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  std::vector<double> times;
  if (spawned != 0) return times;
  std::string seen;
  char buffer[65536];
  auto lastByte = std::chrono::steady_clock::now();
  // Reads until `text` is in what came since the last key, and then until
  // the output pauses; false at the end.
  const auto waitFor = [&](const std::string& text, int quietMs) {
    for (;;) {
      const bool found = seen.find(text) != std::string::npos;
      if (found && quietMs == 0) return true;
      pollfd fd{master, POLLIN, 0};
      const int polled = ::poll(&fd, 1, found ? quietMs : 10000);
      if (polled == 0 && found) return true;
      if (polled <= 0) return false;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      lastByte = std::chrono::steady_clock::now();
      seen.append(buffer, static_cast<std::size_t>(n));
    }
  };
  const auto send = [&](const std::string& text) {
    seen.clear();
    return ::write(master, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  };
  bool going = send(dialog) && waitFor(ready, 30);
  for (std::size_t page = 0; going && page <= keys.size(); ++page) {
    const auto start = std::chrono::steady_clock::now();
    going = send(page == 0 ? answer : std::string(1, keys[page - 1])) && waitFor(page == 0 ? marker : "", 30);
    if (going) times.push_back(detail::seconds(lastByte - start));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return times;
}

// Ends the benchmark with the first line where two outputs differ: a bare
// loop that no longer prints what the program prints is no limit of it.
inline void requireSameOutput(const std::string& what, const std::string& program, const std::string& bare) {
  if (program == bare) return;
  std::size_t at = 0;
  while (at < program.size() && at < bare.size() && program[at] == bare[at]) ++at;
  const std::size_t lineStart = program.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const auto line = [&](const std::string& s) {
    const std::size_t end = s.find('\n', from);
    return from >= s.size() ? std::string("(end)") : s.substr(from, end == std::string::npos ? end : end - from);
  };
  std::fprintf(stderr,
               "FAILED: %s: the bare loop's output differs from the program's at byte %zu (%zu against %zu bytes)\n"
               "  program: [%s]\n  bare:    [%s]\n",
               what.c_str(), at, program.size(), bare.size(), line(program).c_str(), line(bare).c_str());
  std::exit(1);
}

inline ProcessResult requireNormalEnd(const ProcessCase& c, bool keepOutput = true) {
  ProcessResult r = runProcess(c, keepOutput);
  if (r.exitStatus != 0) {
    std::fprintf(stderr, "FAILED: %s ended with %d\n", c.name.c_str(), r.exitStatus);
    std::exit(1);
  }
  return r;
}

struct Options {
  int rounds = 10;
  std::string only;  // cases whose names contain it (and their limits)
  unsigned seed = std::random_device{}();
  bool longRuns = false;  // also the paced runs of whole large cases (many seconds each)
};

inline Options parseOptions(int argc, char** argv, int defaultRounds) {
  Options o;
  o.rounds = defaultRounds;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--rounds=", 0) == 0) o.rounds = std::max(1, std::atoi(a.c_str() + 9));
    else if (a.rfind("--only=", 0) == 0) o.only = a.substr(7);
    else if (a.rfind("--seed=", 0) == 0) o.seed = static_cast<unsigned>(std::strtoul(a.c_str() + 7, nullptr, 10));
    else if (a == "--long") o.longRuns = true;
    else {
      std::fprintf(stderr, "usage: %s [--rounds=N] [--only=TEXT] [--seed=N] [--long]\n", argv[0]);
      std::exit(2);
    }
  }
  return o;
}

namespace detail {

inline double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, v.size() - 1);
  return v[low] + (v[high] - v[low]) * (at - static_cast<double>(low));
}

inline double loadAverage() {
  double load[1] = {0};
  return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace detail

// Runs every case once a round for `rounds` rounds, each round in an order
// of its own, and prints the figures.
inline void runInterleaved(std::vector<ProcessCase> cases, const Options& options) {
  if (!options.only.empty()) {
    std::vector<std::string> keep;
    for (const auto& c : cases)
      if (c.name.find(options.only) != std::string::npos) keep.push_back(c.name), keep.push_back(c.limit);
    std::erase_if(cases, [&](const ProcessCase& c) { return std::find(keep.begin(), keep.end(), c.name) == keep.end(); });
  }
  const std::size_t count = cases.size();
  std::vector<std::vector<ProcessResult>> results(count);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::mt19937 shuffle(options.seed);
  const double loadBefore = detail::loadAverage();
  for (int round = 0; round < options.rounds; ++round) {
    std::shuffle(order.begin(), order.end(), shuffle);
    for (const std::size_t i : order) {
      ProcessResult r = runProcess(cases[i]);
      if (r.exitStatus != 0) {
        std::fprintf(stderr, "FAILED: %s ended with %d in round %d\n", cases[i].name.c_str(), r.exitStatus, round + 1);
        std::exit(1);
      }
      results[i].push_back(std::move(r));
    }
  }
  const auto field = [](const std::vector<ProcessResult>& rs, double ProcessResult::*member) {
    std::vector<double> v;
    for (const auto& r : rs) v.push_back(r.*member);
    return v;
  };
  std::printf("%d rounds, each in its own random order (seed %u); load average %.2f before, %.2f after\n",
              options.rounds, options.seed, loadBefore, detail::loadAverage());
  std::printf("%-34s %9s %9s %9s %9s %8s %9s %7s\n", "case", "wall ms", "q1", "q3", "min", "cpu ms", "bytes", "reads");
  for (std::size_t i = 0; i < count; ++i) {
    const auto wall = field(results[i], &ProcessResult::wallSeconds);
    const auto cpu = field(results[i], &ProcessResult::cpuSeconds);
    std::vector<double> bytes, reads;
    for (const auto& r : results[i]) bytes.push_back(static_cast<double>(r.outputBytes)), reads.push_back(static_cast<double>(r.reads));
    std::printf("%-34s %9.2f %9.2f %9.2f %9.2f %8.2f %9.0f %7.0f\n", cases[i].name.c_str(),
                detail::quantile(wall, 0.5) * 1e3, detail::quantile(wall, 0.25) * 1e3, detail::quantile(wall, 0.75) * 1e3,
                *std::min_element(wall.begin(), wall.end()) * 1e3, detail::quantile(cpu, 0.5) * 1e3,
                detail::quantile(bytes, 0.5), detail::quantile(reads, 0.5));
  }
  std::printf("\n%-34s %-30s %8s %8s %8s %8s\n", "case", "against", "medians", "q1", "q3", "cpu");
  for (std::size_t i = 0; i < count; ++i) {
    const auto limit = std::find_if(cases.begin(), cases.end(), [&](const ProcessCase& c) { return c.name == cases[i].limit; });
    if (limit == cases.end()) continue;
    const std::size_t j = static_cast<std::size_t>(limit - cases.begin());
    // The ratio within each round: both runs met the same moment's load.
    std::vector<double> ratios;
    for (std::size_t r = 0; r < results[i].size(); ++r) ratios.push_back(results[i][r].wallSeconds / results[j][r].wallSeconds);
    const double wallRatio = detail::quantile(field(results[i], &ProcessResult::wallSeconds), 0.5) /
                             detail::quantile(field(results[j], &ProcessResult::wallSeconds), 0.5);
    const double cpuRatio = detail::quantile(field(results[i], &ProcessResult::cpuSeconds), 0.5) /
                            detail::quantile(field(results[j], &ProcessResult::cpuSeconds), 0.5);
    // No CPU figure where the case is no single process of its own (tmux).
    char cpuText[16] = "-";
    if (std::isfinite(cpuRatio) && cpuRatio > 0) std::snprintf(cpuText, sizeof cpuText, "%.2fx", cpuRatio);
    std::printf("%-34s %-30s %7.2fx %7.2fx %7.2fx %8s\n", cases[i].name.c_str(), cases[j].name.c_str(), wallRatio,
                detail::quantile(ratios, 0.25), detail::quantile(ratios, 0.75), cpuText);
  }
}

}  // namespace bench
