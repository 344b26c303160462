// Runs a whole program as a process for a benchmark: its input from a
// pipe, or typed ahead on a pseudo-terminal of 80 x 25 that it draws on;
// its output read and counted; its wall-clock and CPU time.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct ProcessResult {
  double wallSeconds = 0;
  double cpuSeconds = 0;  // user and system time of the process
  std::size_t outputBytes = 0;
  int exitStatus = -1;
};

// `extraEnvironment` entries ("NAME=value") come before the inherited ones.
inline ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input, bool onTerminal,
                                const std::vector<std::string>& extraEnvironment = {}) {
  ProcessResult result;
  int inFds[2] = {-1, -1}, outFds[2] = {-1, -1};
  int master = -1;
  std::string slaveName;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (onTerminal) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(master);
    ::unlockpt(master);
    slaveName = ::ptsname(master);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(master, TIOCSWINSZ, &size);
    // Raw before the program starts, so that the keys typed ahead are not
    // echoed; the program's own modes are the same.
    const int slave = ::open(slaveName.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    ::tcgetattr(slave, &modes);
    ::cfmakeraw(&modes);
    ::tcsetattr(slave, TCSANOW, &modes);
    ::close(slave);
    // A session of its own with the terminal as its controlling one, in
    // the foreground.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, slaveName.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
  } else {
    if (::pipe2(inFds, O_CLOEXEC) != 0 || ::pipe2(outFds, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_adddup2(&actions, inFds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], 1);
  }
  std::vector<std::string> environment = extraEnvironment;
  for (char** e = environ; *e; ++e) environment.emplace_back(*e);
  std::vector<char*> envp, args;
  for (auto& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argvCopy = argv;
  for (auto& a : argvCopy) args.push_back(a.data());
  args.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return result;

  int outFd = master;
  std::string pendingInput = input;
  int inFd = master;
  if (!onTerminal) {
    ::close(inFds[0]);
    ::close(outFds[1]);
    inFd = inFds[1];
    outFd = outFds[0];
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {inFd, POLLOUT, 0}};
    const nfds_t count = pendingInput.empty() || inFd < 0 ? 1 : 2;
    if (::poll(fds, count, 10000) <= 0) break;
    if (count == 2 && (fds[1].revents & POLLOUT)) {
      const ssize_t n = ::write(inFd, pendingInput.data(), pendingInput.size());
      if (n > 0) pendingInput.erase(0, static_cast<std::size_t>(n));
      if (pendingInput.empty() && !onTerminal) {
        ::close(inFd);
        inFd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::read(outFd, buffer, sizeof buffer);
      if (n <= 0) break;  // the end of the output (EIO on a terminal whose program ended)
      result.outputBytes += static_cast<std::size_t>(n);
    }
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (inFd >= 0 && inFd != master) ::close(inFd);
  if (outFd >= 0) ::close(outFd);
  return result;
}

// Runs the process once per iteration: wall-clock time as the iteration's
// time, the process's CPU time per run as cpu_ms, the bytes it wrote.
inline void measureProcess(benchmark::State& state, const std::vector<std::string>& argv, const std::string& input,
                           bool onTerminal, const std::vector<std::string>& environment = {}) {
  ProcessResult r;
  double cpu = 0;
  int runs = 0;
  for (auto _ : state) {
    r = runProcess(argv, input, onTerminal, environment);
    state.SetIterationTime(r.wallSeconds);
    cpu += r.cpuSeconds;
    ++runs;
  }
  state.counters["cpu_ms"] = cpu * 1000 / runs;
  state.counters["bytes"] = static_cast<double>(r.outputBytes);
  if (r.exitStatus != 0) state.SkipWithError("the run did not end normally");
}

}  // namespace bench
