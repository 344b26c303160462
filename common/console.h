// The console services of the programs: the 80 x 25 screen, the keyboard
// with its line input, text channels to the screen or the printer, number
// input and output, random numbers and the end of the program.
//
// The keyboard, the terminal and the printer are injected, so that a test
// can drive a whole program with scripted keys and read back the screen and
// the printed stream.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "arith.h"
#include "byte_sink.h"
#include "errors.h"
#include "keys.h"
#include "line_editor.h"
#include "printer.h"
#include "random.h"
#include "screen.h"
#include "terminal.h"
#include "text.h"

namespace common {

// An output channel, bound to the console, to the printer "PRN" or to a
// byte sink (the text of a command-line run, with LF line ends).
class TextChannel {
 public:
  enum class Binding { none, console, printer, sink };
  Binding binding() const { return binding_; }
  bool isOpen() const { return open_; }

 private:
  friend class Console;
  Binding binding_ = Binding::none;
  bool open_ = false;
  ByteSink* sink_ = nullptr;
};

class Console final : private LineInput::Keyboard {
 public:
  // The longest input line, not counting its CR LF.
  static constexpr std::size_t maxLineLength = maxInputLineLength;

  Console(KeySource& keys, Terminal& terminal, Printer& printer);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Random& random() { return random_; }

  // Runs a program body and returns its exit code: the end of the body,
  // endProgram, a runtime error stop (with its error line) or Ctrl-Break.
  // The print job is handed over and the terminal left in order in every
  // case.
  int run(const std::function<void()>& body);

  void startConsole();
  [[noreturn]] void endProgram(int code);

  // Screen output is gathered, not sent after every write operation: it
  // reaches the terminal when the program waits for a key, hands a print
  // job over or ends, and while it computes at least every `flushInterval`
  // (so that numbers counting up still show). A test may make the interval
  // endless, to send output only at those points. (The print job gathers
  // the report's text itself, see PrintJob.)
  // The interval counts from the last send or the last key taken, whichever
  // came later, so that a page drawn after a key goes out once, at the next
  // key wait, however long the key took to come.
  static constexpr std::chrono::milliseconds defaultFlushInterval{50};
  void setFlushInterval(std::chrono::steady_clock::duration interval) { flushInterval_ = interval; }
  // The clock of the interval (a test's own, to pace its keys).
  using Clock = std::chrono::steady_clock::time_point (*)();
  void setClock(Clock clock);
  // Rows that scrolled off and wait to be sent to the terminal's history
  // are sent at the latest once there are this many.
  static constexpr std::size_t maxScrolledRowsBetweenSends = 250;
  // Sends the screen's changes gathered so far.
  void flush();

  // A line about the run itself (the input ended, why the program stopped),
  // never shown on the screen or put into its record. Notices reach the
  // sink when the program has ended and the terminal is in order again;
  // without a sink they stay in notices() (tests).
  void notice(std::string_view line);
  void setNoticeSink(std::function<void(const std::string&)> sink) { noticeSink_ = std::move(sink); }
  const std::string& notices() const { return notices_; }

  // Screen
  void clearScreen();
  void clearToEndOfLine();
  void gotoXY(int x, int y);
  int whereX() const { return screen_.whereX(); }
  int whereY() const { return screen_.whereY(); }
  void setTextColor(int colour);
  void setTextBackground(int colour);
  void highVideo();
  void normalVideo();

  // Keyboard: one key, no echo. A key without a character code gives #0,
  // and its scan code comes from the next readKey. Keys that come in lines
  // (a pipe or a file) give one whole line to each readKey: its first
  // character is the key, an empty line is Enter, and a last line without
  // its line end counts as a line.
  char32_t readKey();

  // Text channels. `output()` is the console's own standard output.
  TextChannel& output() { return output_; }
  void bindToConsole(TextChannel& channel);
  void bindToPrinter(TextChannel& channel);
  // The channel's text goes to `sink` as UTF-8, each line ended by LF.
  void bindToSink(TextChannel& channel, ByteSink& sink);
  void openForWriting(TextChannel& channel);
  // The channel's output is complete: a print job is handed over to the
  // printer, which must take all of it (runtime error stop otherwise).
  void closeChannel(TextChannel& channel);

  // Right-aligned in `width` columns with leading blanks, never cut.
  void writeString(TextChannel& out, TextView s, int width = 0);
  void writeChar(TextChannel& out, char32_t letter, int width = 0);
  void writeInteger(TextChannel& out, std::int64_t n, int width = 0);
  void writeReal(TextChannel& out, Extended x, int width, int decimals);
  void writeLineEnd(TextChannel& out);
  // The same on the console's standard output.
  void write(TextView s) { writeString(output_, s); }
  void writeLine(TextView s = {}) {
    writeString(output_, s);
    writeLineEnd(output_);
  }

  // Line input. Each reads a new line (with echo) when the current one is
  // used up.
  char32_t readChar();
  Text readString(std::size_t capacity);
  // Numbers skip blanks and line ends (reading further lines), then read the
  // token up to the next blank or control character (not consumed). A token
  // outside the number's grammar is runtime error 106.
  std::int32_t readInteger();
  Extended readReal();
  // The token of a real as typed, its grammar checked, for a program that
  // converts it to a real type of its own.
  Text readRealToken();
  void skipRestOfLine();

  // A number entry asked for again in place until it is accepted: each try
  // moves the cursor back behind the prompt and clears the row from there,
  // with no message; the rest of each entry's line is discarded. An integer
  // is accepted from `min` to `max`.
  std::int32_t readIntegerInPlace(std::int32_t min, std::int32_t max);
  Extended readRealInPlace(const std::function<bool(Extended)>& accept);

 private:
  // The end of a write operation on the screen.
  void present();
  void checkBreak();
  void writeBreakLine();
  [[noreturn]] void handleBreak();
  [[noreturn]] void handleInputEnd();
  Key nextKey();
  // The line input's side of the keyboard.
  Key nextLineKey() override;
  Screen& echoScreen() override { return screen_; }
  void echoChanged() override { present(); }
  void clearEntry(int x, int y) override;
  Text readNumberToken();
  void emit(TextChannel& out, TextView s);
  bool closePrintJob();
  void stopWithError(const RuntimeError& error);
  void writeErrorLine(const RuntimeError& error);

  KeySource& keys_;
  Terminal& terminal_;
  Printer& printer_;
  Screen screen_;
  Random random_;
  TextChannel output_;
  std::unique_ptr<PrintJob> printJob_;
  std::string printBuffer_;
  Text numberText_;  // the text of the number being written, kept for its room
  std::chrono::steady_clock::duration flushInterval_ = defaultFlushInterval;
  Clock clock_;
  std::chrono::steady_clock::time_point lastFlush_;
  std::string notices_;
  std::function<void(const std::string&)> noticeSink_;
  LineInput lineInput_{*this};
  bool scanPending_ = false;
  std::uint8_t pendingScan_ = 0;
};

}  // namespace common
