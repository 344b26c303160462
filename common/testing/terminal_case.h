// End-to-end cases kept as readable text files: a program run in a real
// terminal (tmux, 80 x 25) as a person would use it. One command a line:
//
//   # comment
//   lp ok | fail | short | quit | hang | missing
//                                stub spooler on PATH (before start): reads
//                                all; reads all and fails with a message;
//                                reads 100 bytes; reads nothing; sleeps 60 s
//   bound SECONDS                the bound of every wait (before start)
//   size 100 30                  terminal size (before start)
//   start [ARG...]               start the program under test
//   shell                        start an interactive shell (bash, prompt "$ ") with the program in $PROGRAM
//                                (a command that writes a process id to "$CASE_DIR/pid" names the one
//                                that signal reaches)
//   type TEXT                    keys; {Enter} {Esc} {BSpace} {F1}.. {Up} {C-c} {C-z} {Space} name keys
//   paste TEXT                   TEXT in one piece, as a paste arrives (\r and \n stand for CR and LF)
//   wait TEXT                    wait until TEXT stands on the screen
//   row Y |TEXT                  row Y reads exactly TEXT (after the bar)
//   line |TEXT                   some row reads exactly TEXT
//   absent TEXT                  TEXT stands nowhere on the screen
//   screen FILE                  the whole screen equals the fixture FILE
//   attr Y RUNS                  row Y's attributes, e.g. 1E*29 73*1 1E*50
//   cursor X Y                   the cursor stands at column X, row Y
//   signal TERM|HUP|QUIT|CONT   send a signal to the program (CONT resumes it after C-z, as fg does)
//   resize 80 25                 resize the terminal while the program runs
//   stopped                      the program is stopped (C-z)
//   idle                         the program has read the keys typed last and waits for more (asleep in a poll)
//   clear-terminal               wipe the terminal, so that only a redraw brings the screen back
//   exit CODE                    wait for the end: exit code CODE
//   stty-restored                the program ends; the terminal modes are those before its start
//   printed FILE                 what the stub spooler received equals FILE (CR LF as written)
//   printed-contains TEXT        ... contains TEXT (\r and \n stand for CR and LF)
//   jobs N                       the stub spooler ran N times
//   lp-started                   wait until the stub spooler has started
//   lp-ended                     its input has reached its end by now
//   lp-running                   it still runs (nothing stopped it)
//   lp-exited                    wait until it has exited
//   repeat N ... end             the lines in between, N times
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace common::testing {

struct TerminalCase {
  std::string name;  // the file's name without its folder
  std::string path;
  friend void PrintTo(const TerminalCase& c, std::ostream* out) { *out << c.path; }
};

// The case files (*.case) of a folder, sorted by name.
std::vector<TerminalCase> terminalCases(const std::string& folder);

// Runs one case against `program`; failures are reported through
// GoogleTest with the file and line of the command.
void runTerminalCase(const TerminalCase& c, const std::string& program, const std::string& fixtureFolder);

}  // namespace common::testing
