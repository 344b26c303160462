// Runs a program as the foreground job of the terminal it starts on, the
// way an interactive shell runs a command (its own process group, which
// owns the terminal, so that Ctrl-C and Ctrl-Z reach only the program and a
// stop really stops it), and records for TmuxSession in DIR: "stty.before"
// and "stty.after" (`stty -g` around the run), "pid", and "exit" (the exit
// code, 128 + n after signal n). Then it waits, keeping the window open.
//   tmux_run DIR PROGRAM [ARGS...]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

void writeFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  if (FILE* f = std::fopen(temporary.c_str(), "w")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
    std::rename(temporary.c_str(), path.c_str());  // readers never see half a file
  }
}

void recordStty(const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    ::execlp("stty", "stty", "-g", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

void takeTerminal(pid_t group) {
  // A background process may hand the terminal on only with SIGTTOU ignored.
  signal(SIGTTOU, SIG_IGN);
  ::tcsetpgrp(0, group);
  signal(SIGTTOU, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tmux_run DIR PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string dir = argv[1];
  recordStty(dir + "/stty.before");
  const pid_t child = ::fork();
  if (child == 0) {
    ::setpgid(0, 0);
    takeTerminal(::getpid());
    ::execvp(argv[2], argv + 2);
    std::perror(argv[2]);
    ::_exit(127);
  }
  ::setpgid(child, child);
  writeFile(dir + "/pid", std::to_string(child) + "\n");
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  takeTerminal(::getpgrp());
  recordStty(dir + "/stty.after");
  writeFile(dir + "/exit", std::to_string(code) + "\n");
  for (;;) ::pause();
}
