/*
 * Drives a program inside a private tmux server: commands go out as tmux child processes through
 * one spawn helper, and the screen comes back as capture-pane output that is parsed into cells.
 * The constructor only makes a scratch directory with the configuration; start or startShell must
 * run before keys, captures or waits have anything to work on. Process id, exit code and terminal
 * modes arrive as files in that directory. The screen readers take a fresh capture on each call,
 * so two calls in a row can see different screens.
 */
#include "common/testing/tmux_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/testing/test_console.h"
#include "common/text.h"
#include "common/vt/ansi_colours.h"

extern char** environ;

namespace common::testing {
namespace {

// Runs a command without a shell; its standard output. `input` names a
// file for its standard input ("" for none).
std::string runCommand(const std::vector<std::string>& argv, const std::string& input = {}, int* status = nullptr) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child, except for the copy that dup2 places on
  // descriptor 1. A stray write end in a longer-lived process would hold back the end of file that
  // the read loop waits for.
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (!input.empty()) posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string output;
  if (error == 0) {
    char buffer[4096];
    ssize_t n;
    // Read to the end before waitpid: a child that fills the pipe blocks until someone reads, so
    // waiting first could hang both. End of file can come because this process has closed its own
    // write end.
    while ((n = ::read(out[0], buffer, sizeof buffer)) != 0) {
      if (n < 0) {
        if (errno == EINTR) continue;
        break;
      }
      output.append(buffer, static_cast<std::size_t>(n));
    }
    int s = 0;
    while (::waitpid(pid, &s, 0) < 0 && errno == EINTR) {
    }
    // The raw wait status, not the exit code: 0 means a normal exit with code 0, and a failed
    // spawn gives -1 instead.
    if (status) *status = s;
  } else if (status) {
    *status = -1;
  }
  ::close(out[0]);
  return output;
}

// Quotes s for the shell that tmux runs the window command with. Only the single quote is special
// inside single quotes; it closes the string, adds an escaped quote and opens it again, so it's
// becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

void applySgr(const std::vector<int>& params, TmuxSession::Cell& pen) {
  for (std::size_t i = 0; i < params.size(); ++i) {
    const int p = params[i];
    if (p == 0) {
      pen = TmuxSession::Cell{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 5 || p == 6) {
      pen.blink = true;
    } else if (p == 25) {
      pen.blink = false;
    } else if (p >= 30 && p <= 37) {
      pen.fg = p - 30;
    } else if (p >= 90 && p <= 97) {
      pen.fg = p - 90 + 8;
    } else if (p == 39) {
      pen.fg = -1;
    } else if (p >= 40 && p <= 47) {
      pen.bg = p - 40;
    } else if (p >= 100 && p <= 107) {
      pen.bg = p - 100 + 8;
    } else if (p == 49) {
      pen.bg = -1;
    } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
      // Extended colours take further parameters, which must be skipped or they would be read as
      // codes of their own: in "38;5;12" the 5 would switch blink on. Index 12 becomes the
      // foreground; an index above 15 or a direct colour fails the range test and leaves the pen's
      // colour as it was.
      int colour = -2;
      if (params[i + 1] == 5 && i + 2 < params.size()) {
        colour = params[i + 2];
        i += 2;
      } else if (params[i + 1] == 2) {
        i += 4;  // direct colour: no palette entry
      }
      if (colour >= 0 && colour < 16) (p == 38 ? pen.fg : pen.bg) = colour;
    }
  }
}

}  // namespace

TmuxSession::TmuxSession() : TmuxSession(Options{}) {}

TmuxSession::TmuxSession(Options options) : options_(std::move(options)) {
  static std::atomic<int> counter{0};
  socket_ = "stats-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  char pattern[] = "/tmp/tmux-session-XXXXXX";
  if (::mkdtemp(pattern)) dir_ = pattern;
  std::ofstream conf(dir_ + "/tmux.conf");
  conf << "set -g status off\n"
          "set -g history-limit 0\n";
  for (const std::string& line : options_.settings) conf << line << "\n";
}

TmuxSession::~TmuxSession() {
  // Order matters: the files are read while the directory still exists, and the program is killed
  // before the server goes. A recorded exit means tmux_run has already reaped the process, so its
  // id may belong to another one by now and must not be signalled.
  if (started_) {
    const pid_t pid = programPid();
    if (pid > 0 && readFile("exit").empty()) ::kill(pid, SIGKILL);
    tmux({"kill-server"});
  }
  if (!dir_.empty()) runCommand({"rm", "-rf", dir_});
}

// Each call names the private socket, so it reaches this session's server and not one the user
// runs. The configuration file counts only when a call starts the server.
std::string TmuxSession::tmux(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", dir_ + "/tmux.conf"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv);
}

std::string TmuxSession::readFile(const std::string& name) { return readWholeFile(dir_ + "/" + name); }

// The window command is one string for a shell, so each part that comes from outside is quoted;
// env sets the variables for the program without touching the test process. Waiting for the pid
// file ensures that tmux_run has forked the program, but not that the exec succeeded: a missing
// program shows up as exit code 127.
bool TmuxSession::start(const std::vector<std::string>& argv) {
  std::string command = "env";
  for (const auto& e : options_.environment) command += " " + quote(e);
  if (!options_.pathPrefix.empty()) {
    std::string path;
    for (const auto& p : options_.pathPrefix) path += p + ":";
    const char* current = std::getenv("PATH");
    // Follows the caller's environment entries, so it wins over a PATH among them. Prefix /a and
    // PATH=/bin give /a:/bin.
    command += " " + quote("PATH=" + path + (current ? current : "/usr/bin:/bin"));
  }
  // tmux_run makes the program the terminal's foreground job and records
  // its end.
  command += " " + quote(TMUX_RUN) + " " + quote(dir_);
  for (const auto& a : argv) command += " " + quote(a);
  return launch(command) && waitUntil([this] { return !readFile("pid").empty(); });
}

bool TmuxSession::startShell(const std::string& program) {
  std::string command = "env PS1='$ ' HISTFILE=/dev/null";
  for (const auto& e : options_.environment) command += " " + quote(e);
  // A command that writes the program's process id to $CASE_DIR/pid makes
  // it the one that signalProgram reaches.
  command += " " + quote("PROGRAM=" + program) + " " + quote("CASE_DIR=" + dir_) + " bash --norc --noprofile -i";
  // The prompt "$ " reads as "$" on the right-trimmed screen, so waiting for the blank as well
  // would time out.
  return launch(command) && waitForText("$");
}

bool TmuxSession::launch(const std::string& command) {
  int status = 0;
  std::vector<std::string> args = {"tmux",        "-u",
                                   "-L",          socket_,
                                   "-f",          dir_ + "/tmux.conf",
                                   "new-session", "-d",
                                   "-s",          "main",
                                   "-x",          std::to_string(options_.columns),
                                   "-y",          std::to_string(options_.rows),
                                   command};
  runCommand(args, {}, &status);
  started_ = status == 0;
  return started_;
}

void TmuxSession::sendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

void TmuxSession::sendText(std::string_view utf8) { tmux({"send-keys", "-t", "main", "-l", "--", std::string(utf8)}); }

// Parses capture-pane output, in which -e keeps the colour sequences and -N the blanks at row
// ends. The pen runs on across newlines, since a row may begin in colours set in the one before.
// The result is always options_.rows by options_.columns cells, missing ones being blank in the
// default colours.
TmuxSession::Capture TmuxSession::capture() {
  const std::string raw = tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"});
  Capture rows;
  std::vector<Cell> row;
  Cell pen;
  const Text text = fromUtf8(raw);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\n') {
      rows.push_back(row);
      row.clear();
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == U'[') {
      std::size_t j = i + 2;
      // Numbers are split at ; and at :, and a missing one counts as 0, so a bare ESC [ m gives
      // {0}, a reset.
      std::vector<int> params;
      int value = 0;
      while (j < text.size() && ((text[j] >= U'0' && text[j] <= U'9') || text[j] == U';' || text[j] == U':')) {
        if (text[j] == U';' || text[j] == U':') {
          params.push_back(value);
          value = 0;
        } else {
          value = value * 10 + static_cast<int>(text[j] - U'0');
        }
        ++j;
      }
      params.push_back(value);
      if (j < text.size() && text[j] == U'm') applySgr(params, pen);
      i = j;
    } else if (c == 0x1B && i + 1 < text.size() && text[i + 1] == U']') {
      // A hyperlink or other string: skip to its end.
      std::size_t j = i + 2;
      while (j < text.size() && text[j] != 0x07 && !(text[j] == 0x1B && j + 1 < text.size() && text[j + 1] == U'\\'))
        ++j;
      i = j < text.size() && text[j] == 0x07 ? j : j + 1;
    } else {
      Cell cell = pen;
      cell.ch = c;
      row.push_back(cell);
    }
  }
  if (!row.empty()) rows.push_back(row);
  rows.resize(static_cast<std::size_t>(options_.rows));
  for (auto& r : rows) r.resize(static_cast<std::size_t>(options_.columns));
  return rows;
}

std::string TmuxSession::screenText() {
  std::string out;
  for (const auto& r : capture()) {
    Text line;
    for (const Cell& c : r) line.push_back(c.ch);
    while (!line.empty() && line.back() == U' ') line.pop_back();
    out += toUtf8(line) + "\n";
  }
  return out;
}

std::string TmuxSession::historyText() {
  const std::string raw = tmux({"capture-pane", "-p", "-S", "-3000", "-t", "main"});
  std::string out;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\n', start);
    if (end == std::string::npos) end = raw.size();
    std::string line = raw.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
    start = end + 1;
  }
  while (out.size() >= 2 && out.compare(out.size() - 2, 2, "\n\n") == 0) out.pop_back();
  // The loop above keeps one newline, which is all that remains of an entirely empty terminal.
  if (out == "\n") out.clear();
  return out;
}

std::string TmuxSession::row(int y) {
  const Capture rows = capture();
  if (y < 1 || y > static_cast<int>(rows.size())) return {};
  Text line;
  for (const Cell& c : rows[static_cast<std::size_t>(y - 1)]) line.push_back(c.ch);
  while (!line.empty() && line.back() == U' ') line.pop_back();
  return toUtf8(line);
}

// Neighbouring cells with the same attribute form one run, written as attribute*length: three
// cells in default colours and then two of 0x1E give "--*3 1E*2".
std::string TmuxSession::attributeRuns(int y) {
  const Capture rows = capture();
  if (y < 1 || y > static_cast<int>(rows.size())) return {};
  auto attribute = [](const Cell& c) { return vt::pcAttributeOfAnsi(c.fg, c.bg, c.blink); };
  const auto& r = rows[static_cast<std::size_t>(y - 1)];
  std::string out;
  std::size_t x = 0;
  while (x < r.size()) {
    std::size_t end = x;
    while (end < r.size() && attribute(r[end]) == attribute(r[x])) ++end;
    char piece[24];
    const int a = attribute(r[x]);
    if (a < 0)
      std::snprintf(piece, sizeof piece, "%s--*%zu", out.empty() ? "" : " ", end - x);
    else
      std::snprintf(piece, sizeof piece, "%s%02X*%zu", out.empty() ? "" : " ", a, end - x);
    out += piece;
    x = end;
  }
  return out;
}

std::pair<int, int> TmuxSession::cursor() {
  const std::string s = tmux({"display-message", "-p", "-t", "main", "#{cursor_x} #{cursor_y}"});
  // tmux counts from 0. If its answer cannot be read, -1 stays and the result is (0, 0), outside
  // the 1-based screen.
  int x = -1, y = -1;
  std::sscanf(s.c_str(), "%d %d", &x, &y);
  return {x + 1, y + 1};
}

// The condition is tested before the clock, so it runs at least once even with a bound of 0, and
// again after the last sleep. A slow condition can stretch the wait beyond the bound.
bool TmuxSession::waitUntil(const std::function<bool()>& condition, std::optional<std::chrono::milliseconds> bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound.value_or(options_.timeout);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::waitForText(std::string_view text, std::optional<std::chrono::milliseconds> bound) {
  return waitUntil([&] { return screenText().find(text) != std::string::npos; }, bound);
}

bool TmuxSession::waitForRow(int y, std::string_view text, std::optional<std::chrono::milliseconds> bound) {
  return waitUntil([&] { return row(y) == text; }, bound);
}

// tmux_run renames the finished file into place, so a non-empty one is complete. A program ended
// by signal 9 gives 128 + 9 = 137.
std::optional<int> TmuxSession::waitForExit(std::optional<std::chrono::milliseconds> bound) {
  if (!waitUntil([this] { return !readFile("exit").empty(); }, bound)) return std::nullopt;
  return std::atoi(readFile("exit").c_str());
}

std::string TmuxSession::sttyBefore() { return trimmed(readFile("stty.before")); }
std::string TmuxSession::sttyAfter() { return trimmed(readFile("stty.after")); }

// stty reports on its standard input, so the pane's terminal is opened there. With an empty name
// runCommand would leave the test's own input in place and ask the wrong terminal, hence the early
// return.
std::string TmuxSession::sttyNow() {
  const std::string tty = trimmed(tmux({"display-message", "-p", "-t", "main", "#{pane_tty}"}));
  if (tty.empty()) return {};
  return trimmed(runCommand({"stty", "-g"}, tty));
}

pid_t TmuxSession::programPid() { return static_cast<pid_t>(std::atoi(readFile("pid").c_str())); }

void TmuxSession::signalProgram(int signal) {
  // 0 stands for an unknown id and must not reach kill, where it means the caller's whole process
  // group.
  if (const pid_t pid = programPid(); pid > 0) ::kill(pid, signal);
}

// options_ changes too, because capture cuts and pads its grid to these sizes.
void TmuxSession::resize(int columns, int rows) {
  options_.columns = columns;
  options_.rows = rows;
  tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

}  // namespace common::testing
