#include "common/posix/spooler_printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "common/errors.h"
#include "common/posix/terminal_session.h"

extern char** environ;

namespace common::posix {
namespace {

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

}  // namespace

std::unique_ptr<PrintJob> SpoolerPrinter::open() {
  // A spooler that dies must show as a failed write, never end the program.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw RuntimeError(errno, ErrorPlace::printerOpen);

  SpawnSetup setup;
  posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[0], 0);
  // lp's messages ("request id is ...") would land in the middle of the
  // screen; its exit status says whether it took the job.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  if (::isatty(2)) posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  // The ignored SIGPIPE and the program's signal mask are not lp's.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string name = command_;
  char* argv[] = {name.data(), nullptr};
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, name.c_str(), &setup.actions, &setup.attributes, argv, environ);
  ::close(pipeFds[0]);
  if (error != 0) {
    ::close(pipeFds[1]);
    throw RuntimeError(error, ErrorPlace::printerOpen);
  }
  TerminalSession::setChildToCancel(pid);
  return std::make_unique<SpoolerJob>(pid, pipeFds[1]);
}

SpoolerJob::~SpoolerJob() {
  if (pid_ > 0) abandon();
}

int SpoolerJob::wait() {
  int status = 0;
  pid_t result;
  do {
    result = ::waitpid(pid_, &status, 0);
  } while (result < 0 && errno == EINTR);
  TerminalSession::setChildToCancel(0);
  pid_ = -1;
  return result < 0 ? -1 : status;
}

void SpoolerJob::write(std::string_view utf8) {
  if (fd_ < 0) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
  while (!utf8.empty()) {
    const ssize_t n = ::write(fd_, utf8.data(), utf8.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // EPIPE: lp has ended and reads no more; any other error is as final.
      abandon();
      throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
    }
    utf8.remove_prefix(static_cast<std::size_t>(n));
  }
}

void SpoolerJob::close() {
  if (pid_ <= 0) return;
  ::close(fd_);
  fd_ = -1;
  const int status = wait();
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerClose);
}

void SpoolerJob::abandon() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    wait();
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace common::posix
