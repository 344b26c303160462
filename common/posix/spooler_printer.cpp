#include "common/posix/spooler_printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/errors.h"
#include "common/posix/terminal_session.h"

extern char** environ;

namespace common::posix {
namespace {

using Clock = std::chrono::steady_clock;

// What is gathered before it is sent to lp, at the latest.
constexpr std::size_t gatherLimit = 8192;
// The most of lp's own messages that is kept, and the most lines of them
// shown: with more, the error line would scroll off the screen.
constexpr std::size_t messageLimit = 4096;
constexpr std::size_t messageLines = 10;
// lp's input pipe is made this large where the system allows: a whole
// printed report then fits, so the program finishes its pages while lp
// is still starting instead of waiting for it to read.
constexpr int pipeCapacity = 1 << 20;

// A descriptor that becomes readable when lp ends, or -1 where the system
// has none: then the end is looked for in growing slices.
int processEndFd(pid_t pid) {
#ifdef SYS_pidfd_open
  const long fd = ::syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) {
    ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
  }
#else
  (void)pid;
#endif
  return -1;
}

// Frees the spawn attributes and file actions however open() leaves.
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

  explicit Wait(TerminalSession* session) : session_(session) { restart(); }

  // lp made progress: the bound starts anew.
  void restart() {
    deadline_ = Clock::now() + SpoolerPrinter::answerBound;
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
  static constexpr std::chrono::microseconds firstSlice{100};
  static constexpr int shortSlices = 100;
  static constexpr std::chrono::microseconds lastSlice{16000};
  Clock::time_point deadline_;
  std::chrono::microseconds slice_ = firstSlice;
  int slices_ = 0;
};

class SpoolerJob : public PrintJob {
 public:
  SpoolerJob(pid_t pid, int input, int messages, TerminalSession* session, std::string command)
      : pid_(pid),
        ended_(processEndFd(pid)),
        input_(input),
        messages_(messages),
        session_(session),
        command_(std::move(command)) {}
  ~SpoolerJob() override;
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  bool write(std::string_view utf8) override;
  bool flush() override;
  bool close() override;

 private:
  bool send(ErrorPlace place);
  std::size_t unread() const;
  bool inputClosedByLp() const;
  void endInput();
  [[noreturn]] void fail(ErrorPlace place, const std::string& what);
  [[noreturn]] void failUnread(ErrorPlace place);
  [[noreturn]] void failUnanswered(ErrorPlace place);
  std::string messages() const;

  pid_t pid_;
  int ended_;  // readable once lp has ended (-1: not known)
  int input_;
  int messages_;
  TerminalSession* session_;
  std::string command_;
  std::string gathered_;
  std::size_t sent_ = 0;  // bytes lp's input has taken
};

SpoolerJob::~SpoolerJob() {
  // Whatever ends the program, what was written stays the job: lp gets the
  // end of its input and prints it. Nothing waits for lp any more.
  if (input_ >= 0) {
    std::string_view rest(gathered_);
    while (!rest.empty()) {
      const ssize_t n = ::write(input_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    endInput();
  }
  if (messages_ >= 0) ::close(messages_);
  if (ended_ >= 0) ::close(ended_);
}

bool SpoolerJob::write(std::string_view utf8) {
  if (input_ < 0) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
  gathered_.append(utf8);
  return gathered_.size() < gatherLimit || send(ErrorPlace::printerWrite);
}

bool SpoolerJob::flush() { return input_ < 0 || send(ErrorPlace::printerWrite); }

// Sends what is gathered. A full pipe is waited on (lp reads as it
// prints); an lp that has closed its input gives EPIPE.
bool SpoolerJob::send(ErrorPlace place) {
  Wait wait(session_);
  std::size_t done = 0;
  while (done < gathered_.size()) {
    const ssize_t n = ::write(input_, gathered_.data() + done, gathered_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      sent_ += static_cast<std::size_t>(n);
      wait.restart();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      const auto outcome = wait.pause(input_, POLLOUT);
      if (outcome == Wait::Outcome::interrupted) {
        gathered_.erase(0, done);
        return false;
      }
      if (outcome == Wait::Outcome::timedOut) failUnanswered(place);
      continue;
    }
    failUnread(place);
  }
  gathered_.clear();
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
  if (input_ < 0) return true;
  if (!send(ErrorPlace::printerClose)) return false;

  // All of the job must be in lp's hands before its input ends: whatever
  // is still in the pipe when lp closes it was never read.
  Wait wait(session_);
  for (std::size_t left = unread(); left > 0;) {
    if (inputClosedByLp()) failUnread(ErrorPlace::printerClose);
    const auto outcome = wait.pause(input_, 0);
    if (outcome == Wait::Outcome::interrupted) return false;
    if (outcome == Wait::Outcome::timedOut) failUnanswered(ErrorPlace::printerClose);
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
    if (outcome == Wait::Outcome::timedOut) failUnanswered(ErrorPlace::printerClose);
  }
  pid_ = -1;
  if (WIFSIGNALED(status))
    fail(ErrorPlace::printerClose, command_ + " wurde vom Signal " + std::to_string(WTERMSIG(status)) + " beendet.");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    fail(ErrorPlace::printerClose, command_ + " endete mit dem Status " + std::to_string(WEXITSTATUS(status)) + ".");
  return true;
}

std::string SpoolerJob::messages() const {
  if (messages_ < 0) return {};
  std::string text(messageLimit, '\0');
  const ssize_t n = ::pread(messages_, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  std::size_t end = 0;
  for (std::size_t lines = 0; end != std::string::npos && lines < messageLines; ++lines) {
    end = text.find('\n', end);
    if (end != std::string::npos) ++end;
  }
  if (end != std::string::npos && end < text.size()) text.replace(end, std::string::npos, "...");
  return text;
}

// The job is lost: lp's own words first, then what went wrong. lp is not
// stopped; the end of its input tells it that nothing more comes.
void SpoolerJob::fail(ErrorPlace place, const std::string& what) {
  if (input_ >= 0) endInput();
  gathered_.clear();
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
  Wait wait(session_);
  while (pid_ > 0) {
    if (::waitpid(pid_, nullptr, WNOHANG) != 0 || wait.pause(ended_, POLLIN) != Wait::Outcome::again) pid_ = -1;
  }
  fail(place, command_ + " hat nur " + std::to_string(taken) + " Bytes gelesen.");
}

void SpoolerJob::failUnanswered(ErrorPlace place) {
  const pid_t pid = pid_;
  pid_ = -1;
  fail(place, command_ + " hat " + std::to_string(SpoolerPrinter::answerBound.count()) +
                  " Sekunden nicht geantwortet.\n" + command_ + " läuft weiter als Prozess " + std::to_string(pid) +
                  ".");
}

}  // namespace

std::unique_ptr<PrintJob> SpoolerPrinter::open() {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw RuntimeError(errno, ErrorPlace::printerOpen);
  // Only the program's end waits without blocking; lp reads as usual.
  ::fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  ::fcntl(pipeFds[1], F_SETPIPE_SZ, pipeCapacity);
  // lp's messages are kept for the user; a file, so that lp never blocks
  // on them.
  const int messages = ::memfd_create("lp-messages", MFD_CLOEXEC);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[0], 0);
  // "request id is ..." would land in the middle of the screen; the exit
  // status says whether lp took the job.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  if (messages >= 0)
    posix_spawn_file_actions_adddup2(&setup.actions, messages, 2);
  else
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  // The ignored SIGPIPE and the program's signal mask are not lp's; its own
  // process group keeps Ctrl-C and Ctrl-Z at the terminal away from it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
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
    if (messages >= 0) ::close(messages);
    const std::string reason = error == ENOENT
                                   ? command_ +
                                         " wurde nicht gefunden.\n"
                                         "Zum Drucken den CUPS-Client installieren (apt-get install cups-client)\n"
                                         "oder PATH um das Verzeichnis von " +
                                         command_ + " ergänzen."
                                   : command_ + " kann nicht gestartet werden: " + std::strerror(error) + ".";
    throw RuntimeError(error, ErrorPlace::printerOpen, reason);
  }
  return std::make_unique<SpoolerJob>(pid, pipeFds[1], messages, session_, command_);
}

}  // namespace common::posix
