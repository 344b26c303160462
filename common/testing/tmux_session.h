// A program run in a real terminal emulator for end-to-end tests: a private
// tmux server (its own socket, no user configuration), one window of 80 x 25
// by default. Keys go in with send-keys, the screen comes back with
// capture-pane as text and as colours, and the program's exit code and the
// terminal modes (`stty -g`) before and after it ran are recorded.
//
//   TmuxSession tmux;
//   ASSERT_TRUE(tmux.start({binary, "arg"}));
//   ASSERT_TRUE(tmux.waitForText("Zahl:"));
//   tmux.sendText("42");
//   tmux.sendKeys({"Enter"});
//   EXPECT_EQ(tmux.waitForExit(), 0);
//   EXPECT_EQ(tmux.sttyAfter(), tmux.sttyBefore());
//
// Every wait polls and gives up after a bound (Options::timeout by
// default), so a test fails instead of hanging; none sleeps a fixed time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::testing {

class TmuxSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    // "NAME=value" entries added to the program's environment.
    std::vector<std::string> environment;
    // Directories put in front of PATH for the program (a stub lp, say).
    std::vector<std::string> pathPrefix;
    // The bound of every wait that is not given one.
    std::chrono::milliseconds timeout{30000};
    // Lines of tmux configuration after the defaults (no status line, no
    // history), e.g. "set -g history-limit 3000".
    std::vector<std::string> settings;
  };

  // One cell as the terminal shows it.
  struct Cell {
    char32_t ch = U' ';
    int fg = -1;  // ANSI colour 0-15; -1 the terminal's default
    int bg = -1;  // ANSI colour 0-15; -1 the terminal's default
    bool bold = false;
    bool blink = false;
  };
  using Capture = std::vector<std::vector<Cell>>;  // rows of cells, top first

  TmuxSession();
  explicit TmuxSession(Options options);
  ~TmuxSession();  // ends the program and the tmux server
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Starts argv (argv[0] a path or a name on PATH) in the terminal. False
  // when tmux could not start it.
  bool start(const std::vector<std::string>& argv);
  // Starts an interactive shell with job control instead (bash, prompt
  // "$ ", no start files), with `program` in its variable PROGRAM: the
  // program is then started, stopped and resumed by typing as a user
  // would. Exit codes and terminal modes are not recorded in this mode. A
  // command that writes a process id to "$CASE_DIR/pid" names the process
  // that signalProgram reaches.
  bool startShell(const std::string& program);

  // Keys by tmux name: "Enter", "Escape", "BSpace", "Tab", "F1".."F12",
  // "Up", "Down", "Left", "Right", "Home", "End", "PPage", "NPage", "IC",
  // "DC", "C-c", "C-z", or a single character.
  void sendKeys(const std::vector<std::string>& keys);
  // Text typed as it stands (UTF-8), no key names.
  void sendText(std::string_view utf8);

  // The screen as text: one line per row, right-trimmed, each ended by
  // "\n" (the form of TestConsole::screenText and of screen fixtures).
  std::string screenText();
  // Row y (1-based), right-trimmed.
  std::string row(int y);
  // The terminal's history (up to 3000 rows) and then its screen, in the
  // form of screenText, the empty rows at the end left out.
  std::string historyText();
  // Every cell with its colours.
  Capture capture();
  // Row y as runs of PC attributes, "1E*30 61*26 1E*24" as in
  // TestConsole::attributeRuns; a cell in the terminal's default colours
  // shows as "--".
  std::string attributeRuns(int y);
  // The cursor, 1-based (column, row).
  std::pair<int, int> cursor();

  // Poll until the text stands anywhere on the screen / until row y reads
  // exactly `text` / until `condition` holds. False after the bound.
  bool waitForText(std::string_view text, std::optional<std::chrono::milliseconds> bound = {});
  bool waitForRow(int y, std::string_view text, std::optional<std::chrono::milliseconds> bound = {});
  bool waitUntil(const std::function<bool()>& condition, std::optional<std::chrono::milliseconds> bound = {});

  // The program's exit code once it has ended (128 + n after signal n);
  // nothing when it still runs after the bound.
  std::optional<int> waitForExit(std::optional<std::chrono::milliseconds> bound = {});
  // `stty -g` of the terminal just before the program started, right after
  // it ended (empty until then), and now.
  std::string sttyBefore();
  std::string sttyAfter();
  std::string sttyNow();

  // The program's process id (0 when unknown), and a signal sent to it.
  pid_t programPid();
  void signalProgram(int signal);
  // Resize the window (the program gets SIGWINCH).
  void resize(int columns, int rows);

  // A tmux command on this session's server; its standard output.
  std::string tmux(const std::vector<std::string>& args);

 private:
  std::string readFile(const std::string& name);
  // A new tmux server running `command` in its window.
  bool launch(const std::string& command);

  Options options_;
  std::string socket_;
  std::string dir_;
  bool started_ = false;
};

}  // namespace common::testing
