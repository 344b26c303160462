/*
 * Reads a case file into numbered lines with its repeat blocks written out, then carries the lines
 * out in order against one tmux session. Lines such as lp, bound, tmux and size collect options,
 * which start or shell hands to the session it creates; the commands after that type, wait or
 * compare. Comparisons of screen content mostly poll first and then check with EXPECT, so a
 * mismatch is reported and the case goes on, while a failed ASSERT ends it.
 */
#include "common/testing/terminal_case.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "common/testing/stub_lp.h"
#include "common/testing/test_console.h"
#include "common/testing/tmux_session.h"

namespace common::testing {
namespace {

namespace fs = std::filesystem;

// "20{Enter}0.5{Enter}" as runs of literal text and tmux key names.
void typeKeys(TmuxSession& tmux, const std::string& text) {
  // Plain characters are gathered here and sent in one piece. Flushing before a named key keeps
  // the order: "20{Enter}0.5" sends "20", then Enter, then "0.5".
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) tmux.sendText(literal);
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const auto close = text.find('}', i);
      // A brace without a partner, or an empty pair "{}", is typed as it stands.
      if (close != std::string::npos && close > i + 1) {
        flush();
        std::string name = text.substr(i + 1, close - i - 1);
        if (name == "Esc") name = "Escape";
        tmux.sendKeys({name});
        i = close;
        continue;
      }
    }
    literal.push_back(text[i]);
  }
  flush();
}

// "\r" and "\n" in a case line stand for CR and LF.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Any other backslash, also one at the end of the line, is kept as a plain character. The
    // increment below steps over the letter.
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      out.push_back(text[++i] == 'r' ? '\r' : '\n');
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The state letter of a process (R, S, T, Z, ...); '?' when it is gone.
char processState(pid_t pid) {
  const std::string text = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The process name stands in parentheses and may itself hold blanks or a closing one, so the
  // last one is taken. In "12 (a) b) S 1" the state is the S two places after it.
  const auto close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The bytes the process has read so far (rchar), or -1.
long long bytesRead(pid_t pid) {
  std::istringstream io(readWholeFile("/proc/" + std::to_string(pid) + "/io"));
  // The file is a list of "name: number" lines, read as pairs of words. A process that is gone
  // gives an empty text and so -1.
  for (std::string key; io >> key;) {
    long long value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return -1;
}

int signalNumber(const std::string& name) {
  if (name == "TERM") return SIGTERM;
  if (name == "HUP") return SIGHUP;
  if (name == "QUIT") return SIGQUIT;
  if (name == "INT") return SIGINT;
  if (name == "CONT") return SIGCONT;
  // Zero is no signal to send; the caller takes it as an unknown name.
  return 0;
}

}  // namespace

std::vector<TerminalCase> terminalCases(const std::string& folder) {
  std::vector<TerminalCase> cases;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".case") cases.push_back({e.path().stem().string(), e.path().string()});
  // A directory is listed in no particular order; sorting keeps the order of the tests the same
  // from run to run.
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return cases;
}

void runTerminalCase(const TerminalCase& c, const std::string& program, const std::string& fixtureFolder) {
  std::ifstream in(c.path);
  ASSERT_TRUE(in.good()) << "missing case " << c.path;
  // The case's lines with their numbers, each repeat block written out.
  std::vector<std::pair<int, std::string>> lines;
  {
    std::string text;
    int number = 0;
    int repeatCount = 0;
    std::vector<std::pair<int, std::string>> block;
    while (std::getline(in, text)) {
      ++number;
      if (text.rfind("repeat ", 0) == 0) {
        repeatCount = std::stoi(text.substr(7));
      } else if (text == "end" && repeatCount > 0) {
        // The copies keep the line numbers of the file, so a failure in any round points to the
        // line as written. "repeat 2", A, B, "end" becomes A, B, A, B.
        for (int i = 0; i < repeatCount; ++i) lines.insert(lines.end(), block.begin(), block.end());
        repeatCount = 0;
        block.clear();
      } else {
        (repeatCount > 0 ? block : lines).emplace_back(number, text);
      }
    }
    // Without this check the lines of an unclosed block would be dropped and the case could pass
    // without running them.
    ASSERT_EQ(repeatCount, 0) << "repeat without end";
  }
  TmuxSession::Options options;
  // Declared before the session, so it is destroyed after it: the stub's folder outlasts the
  // session that has it on PATH.
  std::unique_ptr<StubLp> spooler;
  std::unique_ptr<TmuxSession> tmux;
  long long readBeforeTyping = -1;  // by the program, when the last keys were typed
  for (const auto& [lineNumber, line] : lines) {
    // Adds the case file, line number and text to each failure reported while this line is carried
    // out.
    SCOPED_TRACE(c.path + ":" + std::to_string(lineNumber) + ": " + line);
    if (line.empty() || line[0] == '#') continue;
    const auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream words(rest);

    if (command == "lp") {
      spooler = std::make_unique<StubLp>(rest);
      // With "missing" the folder is the whole PATH, so that an lp installed on the system is not
      // found either. Otherwise it comes first and the stub wins.
      options.environment.push_back("PATH=" + spooler->dir() + (rest == "missing" ? "" : ":/usr/bin:/bin"));
    } else if (command == "bound") {
      int seconds = 0;
      words >> seconds;
      options.timeout = std::chrono::seconds(seconds);
    } else if (command == "tmux") {
      // A line of tmux configuration: "tmux set -g history-limit 3000".
      options.settings.push_back(rest);
    } else if (command == "size") {
      words >> options.columns >> options.rows;
    } else if (command == "start") {
      std::vector<std::string> argv = {program};
      for (std::string a; words >> a;) argv.push_back(a);
      tmux = std::make_unique<TmuxSession>(options);
      ASSERT_TRUE(tmux->start(argv));
    } else if (command == "shell") {
      tmux = std::make_unique<TmuxSession>(options);
      ASSERT_TRUE(tmux->startShell(program)) << tmux->screenText();
    } else if (!tmux) {
      // The branches below use the session without a further check.
      FAIL() << "command before start";
    } else if (command == "type") {
      // Taken before the keys are sent, so that idle can tell whether the program has read
      // anything since. If no process id is known it is -1, which any count exceeds.
      readBeforeTyping = tmux->programPid() > 0 ? bytesRead(tmux->programPid()) : -1;
      typeKeys(*tmux, rest);
    } else if (command == "paste") {
      tmux->sendText(unescape(rest));
    } else if (command == "wait") {
      ASSERT_TRUE(tmux->waitForText(rest)) << tmux->screenText();
    } else if (command == "row") {
      int y = 0;
      words >> y;
      // The first bar ends the row number, so the expected text may begin with blanks and hold
      // bars itself: "row 3 |  a|b" expects "  a|b".
      const auto bar = rest.find('|');
      ASSERT_NE(bar, std::string::npos) << "row needs |TEXT";
      const std::string expected = rest.substr(bar + 1);
      // The screen may still be drawing: give it the usual bound.
      tmux->waitForRow(y, expected);
      EXPECT_EQ(tmux->row(y), expected) << tmux->screenText();
    } else if (command == "line") {
      const auto bar = rest.find('|');
      ASSERT_NE(bar, std::string::npos) << "line needs |TEXT";
      const std::string expected = rest.substr(bar + 1);
      auto present = [&] {
        for (int y = 1; y <= options.rows; ++y)
          if (tmux->row(y) == expected) return true;
        return false;
      };
      // The rows are read afresh at each poll, since the text may turn up in any of them while the
      // screen is being drawn.
      EXPECT_TRUE(tmux->waitUntil(present)) << tmux->screenText();
    } else if (command == "screen") {
      const std::string expected = readWholeFile(fs::path(fixtureFolder) / rest);
      // A file that cannot be read comes back empty, which would otherwise match an empty text.
      ASSERT_FALSE(expected.empty()) << "missing fixture " << rest;
      // The result of the wait is not used: the comparison below decides, and on a mismatch it
      // shows both texts.
      tmux->waitUntil([&] { return tmux->screenText() == expected; });
      EXPECT_EQ(tmux->screenText(), expected);
    } else if (command == "history") {
      // The terminal's history and screen, as a fixture has them.
      const std::string expected = readWholeFile(fs::path(fixtureFolder) / rest);
      ASSERT_FALSE(expected.empty()) << "missing fixture " << rest;
      tmux->waitUntil([&] { return tmux->historyText() == expected; });
      EXPECT_EQ(tmux->historyText(), expected);
    } else if (command == "attr") {
      int y = 0;
      words >> y;
      std::string runs;
      // Skips the blank after the row number and takes the rest whole, since the runs are
      // themselves separated by blanks.
      std::getline(words >> std::ws, runs);
      EXPECT_EQ(tmux->attributeRuns(y), runs);
    } else if (command == "cursor") {
      int x = 0, y = 0;
      words >> x >> y;
      tmux->waitUntil([&] { return tmux->cursor() == std::pair{x, y}; });
      // The extra parentheses keep the preprocessor from splitting the macro's argument at the
      // comma inside the braces.
      EXPECT_EQ(tmux->cursor(), (std::pair{x, y}));
    } else if (command == "signal") {
      const int number = signalNumber(rest);
      ASSERT_NE(number, 0) << "unknown signal";
      tmux->signalProgram(number);
    } else if (command == "resize") {
      int columns = 0, rows = 0;
      words >> columns >> rows;
      tmux->resize(columns, rows);
    } else if (command == "stopped") {
      const pid_t pid = tmux->programPid();
      auto state = [&] { return processState(pid); };
      EXPECT_TRUE(tmux->waitUntil([&] { return state() == 'T'; })) << "state " << state();
    } else if (command == "idle") {
      // It has read what was typed last and sleeps in a poll, twice 50 ms
      // apart: it waits for the next key.
      const pid_t pid = tmux->programPid();
      auto polling = [&] {
        // A sleeping process alone could be one that has not yet noticed the keys, so the read
        // count must also have grown. The kernel function it sleeps in must have "poll" in its
        // name.
        return bytesRead(pid) > readBeforeTyping && processState(pid) == 'S' &&
               readWholeFile("/proc/" + std::to_string(pid) + "/wchan").find("poll") != std::string::npos;
      };
      EXPECT_TRUE(tmux->waitUntil([&] {
        // A second look after the pause rules out a short sleep between two steps of work.
        if (!polling()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return polling();
      })) << "state "
          << processState(pid);
    } else if (command == "clear-terminal") {
      // Wipe what the terminal shows, so that only a redraw brings it back.
      tmux->tmux({"send-keys", "-R", "-t", "main"});
      tmux->tmux({"clear-history", "-t", "main"});
      tmux->waitUntil([&] { return tmux->screenText() == std::string(25, '\n'); });
    } else if (command == "exit") {
      const auto code = tmux->waitForExit();
      // An empty result means the wait ran out; the code is read only after this check.
      ASSERT_TRUE(code.has_value()) << "still running:\n" << tmux->screenText();
      EXPECT_EQ(*code, std::stoi(rest)) << tmux->screenText();
    } else if (command == "stty-restored") {
      ASSERT_TRUE(tmux->waitForExit().has_value()) << "still running:\n" << tmux->screenText();
      // Two empty texts would be equal, so the comparison below needs this one to mean anything.
      EXPECT_FALSE(tmux->sttyAfter().empty());
      EXPECT_EQ(tmux->sttyAfter(), tmux->sttyBefore());
    } else if (command == "absent") {
      EXPECT_EQ(tmux->screenText().find(rest), std::string::npos) << tmux->screenText();
    } else if (command.rfind("lp-", 0) == 0 || command == "printed" || command == "printed-contains" ||
               command == "jobs") {
      ASSERT_TRUE(spooler) << "no stub spooler";
      if (command == "lp-started") {
        EXPECT_TRUE(tmux->waitUntil([&] { return spooler->jobs() > 0; })) << "lp never started";
      } else if (command == "lp-ended") {
        // Looks once and does not wait, so the case must first wait for something that follows the
        // end of the input.
        EXPECT_TRUE(spooler->ended(0)) << "lp has not yet seen the end of its input";
      } else if (command == "lp-running" || command == "lp-exited") {
        // The stub notes its process id as it starts.
        ASSERT_TRUE(tmux->waitUntil([&] { return spooler->pid(0) > 0; })) << "lp never started";
        const pid_t pid = spooler->pid(0);
        // A process that has exited stays a zombie until its parent waits.
        auto exited = [&] { return processState(pid) == '?' || processState(pid) == 'Z'; };
        // Also a single look, taken once the process id is known, whereas lp-exited polls until
        // the process is gone or a zombie.
        if (command == "lp-running")
          EXPECT_FALSE(exited()) << "lp was stopped";
        else
          EXPECT_TRUE(tmux->waitUntil(exited)) << "lp still runs";
      } else if (command == "jobs") {
        // Compares the count at this moment, without waiting for a further run to begin.
        EXPECT_EQ(spooler->jobs(), std::stoi(rest));
      } else if (command == "printed") {
        EXPECT_EQ(spooler->job(0), readWholeFile(fs::path(fixtureFolder) / rest));
      } else if (command == "printed-contains") {
        EXPECT_NE(spooler->job(0).find(unescape(rest)), std::string::npos) << spooler->job(0);
      } else {
        FAIL() << "unknown command " << command;
      }
    } else {
      FAIL() << "unknown command " << command;
    }
    // An ASSERT in this function returns by itself; this stops the case after a fatal failure
    // raised inside a called function.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace common::testing
