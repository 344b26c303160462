#include "common/posix/spooler_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/errors.h"
#include "common/posix/terminal_session.h"
#include "common/visible_text.h"

extern char** environ;

namespace common::posix {
namespace {

using Clock = std::chrono::steady_clock;

// The most of lp's own messages that is kept, and the most lines of them
// shown: with more, the error line would scroll off the screen.
constexpr std::size_t messageLimit = 4096;
constexpr std::size_t messageLines = 10;
// lp's input pipe is made this large where the system allows (the largest
// size it allows below this otherwise): a whole printed report then goes
// to lp in one write.
constexpr int pipeCapacity = 1 << 20;
constexpr int smallestPipe = 64 * 1024;
// How long an lp that is stopped has to end after SIGTERM, and then after
// SIGKILL.
constexpr std::chrono::milliseconds stopGrace{1000};

std::string boundText(std::chrono::milliseconds bound) {
  const auto ms = bound.count();
  if (ms % 1000 != 0) return std::to_string(ms) + " Millisekunden";
  return std::to_string(ms / 1000) + (ms == 1000 ? " Sekunde" : " Sekunden");
}

// Whether `command` can be run, searched for as posix_spawnp does: 0, or
// ENOENT when there is no such file, EACCES when the file found may not
// be run.
int findCommand(const std::string& command) {
  const auto usable = [](const std::string& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return errno == EACCES ? EACCES : ENOENT;
    return S_ISREG(file.st_mode) && ::access(path.c_str(), X_OK) == 0 ? 0 : EACCES;
  };
  if (command.empty()) return ENOENT;
  if (command.find('/') != std::string::npos) return usable(command);
  const char* path = std::getenv("PATH");
  std::string_view folders = path && *path ? path : "/bin:/usr/bin";
  int result = ENOENT;
  for (;;) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const int found = usable(folder.empty() ? command : std::string(folder) + "/" + command);
    if (found == 0) return 0;
    if (found == EACCES) result = EACCES;
    if (colon == std::string_view::npos) return result;
    folders.remove_prefix(colon + 1);
  }
}

// The runtime error stop for an lp that cannot be started.
RuntimeError startFailure(const std::string& command, int error) {
  const std::string reason = error == ENOENT
                                 ? command +
                                       " wurde nicht gefunden.\n"
                                       "Zum Drucken den CUPS-Client installieren (apt-get install cups-client)\n"
                                       "oder PATH um das Verzeichnis von " +
                                       command + " ergänzen."
                                 : command + " kann nicht gestartet werden: " + std::strerror(error) + ".";
  return RuntimeError(error, ErrorPlace::printerOpen, reason);
}

// A descriptor that becomes readable when lp ends (close-on-exec, as every
// pidfd), or -1 where the system has none: then the end is looked for in
// growing slices.
int processEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return static_cast<int>(fd);
#else
  (void)pid;
#endif
  return -1;
}

// Frees the spawn attributes and file actions however start() leaves.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

// One wait for lp, a little at a time: it ends when lp does something
// (the caller looks), when Ctrl-C is pressed or when lp has not answered
// within the bound.
class Wait {
 public:
  enum class Outcome { again, interrupted, timedOut };

  Wait(TerminalSession* session, std::chrono::milliseconds bound) : session_(session), bound_(bound) { restart(); }

  // lp made progress: the bound starts anew.
  void restart() {
    deadline_ = Clock::now() + bound_;
    slice_ = firstSlice;
    slices_ = 0;
  }

  // Waits until `fd` is ready for `events` (or, with events 0, has an
  // error or hang-up), or for a short slice: 0.1 ms for the first 10 ms,
  // then growing to 16 ms. What no poll reports (the pipe read empty, or
  // lp's end where no descriptor reports it) is mostly done within lp's
  // start, a few milliseconds: it is seen at most 0.1 ms late.
  Outcome pause(int fd = -1, short events = 0) {
    if (session_ && session_->takeBreak()) return Outcome::interrupted;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now());
    if (left.count() <= 0) return Outcome::timedOut;
    pollfd fds[2];
    nfds_t count = 0;
    if (fd >= 0) fds[count++] = {fd, events, 0};
    if (session_ && session_->wakeFd() >= 0) fds[count++] = {session_->wakeFd(), POLLIN, 0};
    const auto slice = std::min(left, slice_);
    const timespec timeout{static_cast<time_t>(slice.count() / 1000000),
                           static_cast<long>(slice.count() % 1000000) * 1000};
    ::ppoll(fds, count, &timeout, nullptr);
    if (++slices_ > shortSlices) slice_ = std::min(slice_ * 2, lastSlice);
    if (session_) {
      session_->drainWake();
      if (session_->takeBreak()) return Outcome::interrupted;
    }
    return Outcome::again;
  }

 private:
  TerminalSession* session_;
  std::chrono::milliseconds bound_;
  static constexpr std::chrono::microseconds firstSlice{100};
  static constexpr int shortSlices = 100;
  static constexpr std::chrono::microseconds lastSlice{16000};
  Clock::time_point deadline_;
  std::chrono::microseconds slice_ = firstSlice;
  int slices_ = 0;
};

class SpoolerJob : public PrintJob {
 public:
  SpoolerJob(std::string command, TerminalSession* session, std::chrono::milliseconds bound)
      : command_(std::move(command)), session_(session), bound_(bound) {}
  ~SpoolerJob() override;
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  bool write(std::string_view utf8) override;
  bool close() override;

 private:
  void start();
  bool send(ErrorPlace place);
  std::size_t unread() const;
  bool inputClosedByLp() const;
  void endInput();
  bool waitForEnd(std::chrono::milliseconds bound);
  void stopLp();
  [[noreturn]] void fail(ErrorPlace place, const std::string& what);
  [[noreturn]] void failUnread(ErrorPlace place);
  [[noreturn]] void failUnanswered(ErrorPlace place, bool readAll);
  std::string messages() const;

  std::string command_;
  TerminalSession* session_;
  std::chrono::milliseconds bound_;
  std::string report_;
  bool handedOver_ = false;  // lp has been started for the report
  pid_t pid_ = -1;
  int ended_ = -1;  // readable once lp has ended (-1: not known)
  int input_ = -1;
  int messages_ = -1;
  std::size_t sent_ = 0;  // bytes lp's input has taken
};

SpoolerJob::~SpoolerJob() {
  // Whatever ends the program, what was written stays the job: lp gets it
  // as far as its input takes it without a wait, and the end of its input.
  // Nothing waits for lp any more.
  if (!handedOver_) {
    try {
      start();
    } catch (const RuntimeError&) {
    }
  }
  if (input_ >= 0) {
    while (sent_ < report_.size()) {
      const ssize_t n = ::write(input_, report_.data() + sent_, report_.size() - sent_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      sent_ += static_cast<std::size_t>(n);
    }
    endInput();
  }
  if (messages_ >= 0) ::close(messages_);
  if (ended_ >= 0) ::close(ended_);
}

bool SpoolerJob::write(std::string_view utf8) {
  if (handedOver_) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
  report_.append(utf8);
  return true;
}

// Starts lp with the pipe for its input and the file for its messages.
void SpoolerJob::start() {
  handedOver_ = true;
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw RuntimeError(errno, ErrorPlace::printerOpen, std::strerror(errno));
  // The program's end never blocks: every wait for lp has its bound and
  // heeds Ctrl-C. lp reads as usual.
  if (::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK) != 0) {
    const int error = errno;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    throw RuntimeError(error, ErrorPlace::printerOpen, std::strerror(error));
  }
  // A smaller pipe than asked for only means that lp gets the report in
  // several writes.
  for (int size = pipeCapacity; size >= smallestPipe && ::fcntl(pipeFds[1], F_SETPIPE_SZ, size) < 0; size /= 2) {
  }
  // lp's messages are kept for the user; a file, so that lp never blocks
  // on them.
  messages_ = ::memfd_create("lp-messages", MFD_CLOEXEC);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[0], 0);
  // "request id is ..." would land in the middle of the screen; the exit
  // status says whether lp took the job.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  if (messages_ >= 0)
    posix_spawn_file_actions_adddup2(&setup.actions, messages_, 2);
  else
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  // The ignored SIGPIPE and SIGXFSZ and the program's signal mask are not
  // lp's: lp ends as usual when its server's socket or a file it writes
  // fails. Its own process group keeps Ctrl-C and Ctrl-Z at the terminal
  // away from it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string name = command_;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, name.c_str(), &setup.actions, &setup.attributes, argv, environ);
  ::close(pipeFds[0]);
  if (error != 0) {
    ::close(pipeFds[1]);
    throw startFailure(command_, error);
  }
  pid_ = pid;
  ended_ = processEndFd(pid);
  input_ = pipeFds[1];
}

// Sends the rest of the report. A full pipe is waited on (lp reads as it
// sends); an lp that has closed its input gives EPIPE.
bool SpoolerJob::send(ErrorPlace place) {
  Wait wait(session_, bound_);
  while (sent_ < report_.size()) {
    const ssize_t n = ::write(input_, report_.data() + sent_, report_.size() - sent_);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      wait.restart();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto outcome = wait.pause(input_, POLLOUT);
      if (outcome == Wait::Outcome::interrupted) return false;
      if (outcome == Wait::Outcome::timedOut) failUnanswered(place, false);
      continue;
    }
    failUnread(place);
  }
  return true;
}

std::size_t SpoolerJob::unread() const {
  int bytes = 0;
  if (::ioctl(input_, FIONREAD, &bytes) != 0) return 0;
  return static_cast<std::size_t>(std::max(bytes, 0));
}

bool SpoolerJob::inputClosedByLp() const {
  pollfd p{input_, 0, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLERR) != 0;
}

void SpoolerJob::endInput() {
  ::close(input_);
  input_ = -1;
}

bool SpoolerJob::close() {
  if (!handedOver_) start();
  if (input_ < 0) return true;
  if (!send(ErrorPlace::printerClose)) return false;

  // All of the job must be in lp's hands before its input ends: whatever
  // is still in the pipe when lp closes it was never read.
  Wait wait(session_, bound_);
  for (std::size_t left = unread(); left > 0;) {
    if (inputClosedByLp()) failUnread(ErrorPlace::printerClose);
    const auto outcome = wait.pause(input_, 0);
    if (outcome == Wait::Outcome::interrupted) return false;
    if (outcome == Wait::Outcome::timedOut) failUnanswered(ErrorPlace::printerClose, false);
    const std::size_t now = unread();
    if (now < left) wait.restart();
    left = now;
  }
  endInput();

  wait.restart();
  int status = 0;
  for (;;) {
    const pid_t result = ::waitpid(pid_, &status, WNOHANG);
    if (result == pid_) break;
    if (result < 0 && errno != EINTR) fail(ErrorPlace::printerClose, command_ + " ist verschwunden.");
    const auto outcome = wait.pause(ended_, POLLIN);
    if (outcome == Wait::Outcome::interrupted) return false;
    if (outcome == Wait::Outcome::timedOut) failUnanswered(ErrorPlace::printerClose, true);
  }
  pid_ = -1;
  if (WIFSIGNALED(status))
    fail(ErrorPlace::printerClose, command_ + " wurde vom Signal " + std::to_string(WTERMSIG(status)) + " beendet.");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    fail(ErrorPlace::printerClose, command_ + " endete mit dem Status " + std::to_string(WEXITSTATUS(status)) + ".");
  return true;
}

// True when lp has ended within `bound` (and is reaped).
bool SpoolerJob::waitForEnd(std::chrono::milliseconds bound) {
  Wait wait(nullptr, bound);
  for (;;) {
    const pid_t result = ::waitpid(pid_, nullptr, WNOHANG);
    if (result == pid_ || (result < 0 && errno != EINTR)) return true;
    if (wait.pause(ended_, POLLIN) == Wait::Outcome::timedOut) return false;
  }
}

// lp has not taken the whole job: it is ended, with whatever it started in
// its process group, so that no part of the job reaches the printer later.
void SpoolerJob::stopLp() {
  if (input_ >= 0) endInput();
  if (pid_ <= 0) return;
  // Its process group, and lp itself should it have left that group.
  const auto stop = [this](int number) {
    ::kill(-pid_, number);
    ::kill(pid_, number);
  };
  stop(SIGTERM);
  if (!waitForEnd(stopGrace)) {
    stop(SIGKILL);
    waitForEnd(stopGrace);
  }
  pid_ = -1;
}

std::string SpoolerJob::messages() const {
  if (messages_ < 0) return {};
  std::string text(messageLimit, '\0');
  const ssize_t n = ::pread(messages_, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // lp's words may quote what it was given from outside (a destination
  // named in LPDEST): nothing of them may act on the terminal.
  text = visibleText(text, true);
  std::size_t end = 0;
  for (std::size_t lines = 0; end != std::string::npos && lines < messageLines; ++lines) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  if (end != std::string::npos && end < text.size()) text.replace(end, std::string::npos, "...");
  return text;
}

// The job is lost: lp's own words first, then what went wrong.
void SpoolerJob::fail(ErrorPlace place, const std::string& what) {
  if (input_ >= 0) endInput();
  std::string reason = messages();
  if (!reason.empty()) reason += '\n';
  reason += "Der Druckauftrag wurde nicht gedruckt: " + what;
  throw RuntimeError(errorPrinterWriteFault, place, reason);
}

// lp closed its input before the end of the job. Its status and messages
// come once it has ended, which it does at once as a rule.
void SpoolerJob::failUnread(ErrorPlace place) {
  const std::size_t taken = sent_ - std::min(sent_, unread());
  endInput();
  if (pid_ > 0 && !waitForEnd(bound_)) stopLp();
  pid_ = -1;
  fail(place, command_ + " hat nur " + std::to_string(taken) + " Bytes gelesen.");
}

// lp did not answer within the bound. While it has not read the whole job
// it cannot have handed it on whole: it is stopped, and the job is not
// printed. Once it has read all of it, the print server may have the job
// already: lp is left to finish, and the message says that the job may
// still be printed.
void SpoolerJob::failUnanswered(ErrorPlace place, bool readAll) {
  if (!readAll) {
    stopLp();
    fail(place, command_ + " hat " + boundText(bound_) + " nicht geantwortet und wurde beendet.");
  }
  const pid_t pid = pid_;
  pid_ = -1;
  std::string reason = messages();
  if (!reason.empty()) reason += '\n';
  reason += "Der Druckauftrag wird vielleicht noch gedruckt: " + command_ + " hat ihn ganz gelesen, aber " +
            boundText(bound_) + " nicht geantwortet.\n" + command_ + " läuft weiter als Prozess " +
            std::to_string(pid) + "; vor einem neuen Druck mit lpstat nachsehen.";
  throw RuntimeError(errorPrinterWriteFault, place, reason);
}

}  // namespace

std::unique_ptr<PrintJob> SpoolerPrinter::open() {
  if (const int error = findCommand(command_); error != 0) throw startFailure(command_, error);
  return std::make_unique<SpoolerJob>(command_, session_, bound_);
}

}  // namespace common::posix
