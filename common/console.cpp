#include "console.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "number_syntax.h"

namespace common {

namespace {

// The clock of the flush interval, read after every write operation: a
// coarse one where the system has it, as its resolution of a few
// milliseconds is nothing against the interval and it reads much faster.
std::chrono::steady_clock::time_point flushClock() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0)
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
#endif
  return std::chrono::steady_clock::now();
}

}  // namespace

Console::Console(KeySource& keys, Terminal& terminal, Printer& printer)
    : keys_(keys), terminal_(terminal), printer_(printer), clock_(flushClock), lastFlush_(clock_()) {
  output_.binding_ = TextChannel::Binding::console;
  output_.open_ = true;
}

STATS_CATCHES_EXCEPTIONS int Console::run(const std::function<void()>& body) {
  int code = 0;
  bool stopped = false;  // the screen ends with an error line or ^C already
  try {
    body();
  } catch (const ProgramExit& exit) {
    code = exit.code;
    stopped = code == 255;
  } catch (const RuntimeError& error) {
    code = error.code();
    stopWithError(error);
    stopped = true;
  }
  // A report still being written is handed over as it stands, as a line
  // printer would have printed it. After a Ctrl-Break a failure of it only
  // adds its reason; a second Ctrl-Break ends the wait for the printer.
  try {
    if (!closePrintJob() && !stopped) {
      writeBreakLine();
      code = 255;
    }
  } catch (const RuntimeError& error) {
    if (!stopped) {
      code = error.code();
      stopWithError(error);
    } else if (code == 255) {
      notice(error.reason());
    }
  }
  try {
    terminal_.finish(screen_);
  } catch (const RuntimeError& lost) {
    // The last of the output could not be written: never a normal end.
    if (code == 0) code = lost.code();
    notice(lost.reason());
  }
  if (noticeSink_ && !notices_.empty()) {
    noticeSink_(notices_);
    notices_.clear();
  }
  return code;
}

void Console::notice(std::string_view line) {
  if (line.empty()) return;
  notices_ += line;
  if (line.back() != '\n') notices_ += '\n';
}

STATS_CATCHES_EXCEPTIONS void Console::stopWithError(const RuntimeError& error) {
  notice(error.reason());
  try {
    writeErrorLine(error);
  } catch (const RuntimeError& lost) {
    // The output failed with the error line itself.
    notice(lost.reason());
  }
}

void Console::writeErrorLine(const RuntimeError& error) {
  char line[64];
  const auto place = static_cast<std::uint32_t>(error.place());
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", error.code() % 1000, place >> 16,
                place & 0xFFFF);
  if (screen_.whereX() != 1) {
    screen_.carriageReturn();
    screen_.lineFeed();
  }
  for (const char* c = line; *c; ++c) screen_.write(static_cast<unsigned char>(*c));
  // The row may hold the rest of a wrapped entry.
  screen_.clearToEndOfLine();
  screen_.carriageReturn();
  screen_.lineFeed();
  flush();
  // A reader that went away is told nothing more: nobody reads the line.
  if (!(error.code() == EPIPE && error.place() == ErrorPlace::standardOutput)) terminal_.errorLine(line);
}

void Console::startConsole() { screen_.normalVideo(); }

void Console::endProgram(int code) {
  flush();
  throw ProgramExit{code};
}

void Console::present() {
  // The rows kept for the terminal's history are sent before they pile up.
  if (terminal_.outputDue() || screen_.scrolledOffRows().size() >= maxScrolledRowsBetweenSends ||
      clock_() - lastFlush_ >= flushInterval_)
    flush();
}

void Console::setClock(Clock clock) {
  clock_ = clock;
  lastFlush_ = clock_();
}

void Console::flush() {
  lastFlush_ = clock_();
  terminal_.present(screen_);
}

void Console::checkBreak() {
  if (keys_.breakPending()) handleBreak();
}

void Console::writeBreakLine() {
  screen_.write(U'^');
  screen_.write(U'C');
  screen_.carriageReturn();
  screen_.lineFeed();
  flush();
}

void Console::handleBreak() {
  writeBreakLine();
  throw ProgramExit{255};
}

void Console::handleInputEnd() {
  flush();
  notice("Die Eingabe ist zu Ende, bevor das Programm fertig war.");
  throw ProgramExit{inputEndedExitCode};
}

// Screen operations

void Console::clearScreen() {
  checkBreak();
  screen_.clearScreen();
  present();
}

void Console::clearToEndOfLine() {
  checkBreak();
  screen_.clearToEndOfLine();
  present();
}

void Console::gotoXY(int x, int y) {
  screen_.gotoXY(x, y);
  present();
}

void Console::setTextColor(int colour) { screen_.setTextColor(colour); }
void Console::setTextBackground(int colour) { screen_.setTextBackground(colour); }
void Console::highVideo() { screen_.highVideo(); }
void Console::normalVideo() { screen_.normalVideo(); }

// Keyboard

Key Console::nextKey() {
  checkBreak();
  // The screen is sent before the program waits. Keys typed ahead are taken
  // without a wait: the screens between them go out no more often than
  // while the program computes, as nobody could see them.
  if (keys_.keyTypedAhead())
    present();
  else
    flush();
  // What the printer has gathered goes out before the program waits, so
  // that a printer failure shows before the user answers anything.
  if (printJob_ && !printJob_->flush()) handleBreak();
  const Key key = keys_.next();
  // What the key brings (a cleared page, a new one) is sent at the next
  // wait, not half drawn because the key came late.
  lastFlush_ = clock_();
  if (key.kind == Key::Kind::breakKey) handleBreak();
  if (key.kind == Key::Kind::endOfInput) handleInputEnd();
  return key;
}

char32_t Console::readKey() {
  checkBreak();
  if (scanPending_) {
    scanPending_ = false;
    return pendingScan_;
  }
  const Key key = nextKey();
  if (keys_.keysComeInLines()) {
    // The rest of the line goes with its first key.
    for (Key rest = key; !(rest.kind == Key::Kind::character && rest.ch == U'\r');) {
      rest = keys_.next();
      if (rest.kind == Key::Kind::breakKey) handleBreak();
      if (rest.kind == Key::Kind::endOfInput) break;
    }
  }
  if (key.kind == Key::Kind::extended) {
    scanPending_ = true;
    pendingScan_ = key.scanCode;
    return 0;
  }
  return key.ch;
}

Key Console::nextLineKey() {
  scanPending_ = false;  // a scan code left by readKey does not enter a line
  return nextKey();
}

void Console::clearEntry(int x, int y) {
  gotoXY(x, y);
  clearToEndOfLine();
}

char32_t Console::readChar() { return lineInput_.readChar(); }
Text Console::readString(std::size_t capacity) { return lineInput_.readString(capacity); }
void Console::skipRestOfLine() { lineInput_.skipRestOfLine(); }
Text Console::readNumberToken() { return lineInput_.readNumberToken(); }

std::int32_t Console::readInteger() {
  const std::optional<std::int32_t> value = parseInteger(readNumberToken());
  if (!value) throw RuntimeError(errorMalformedNumber, ErrorPlace::readInteger);
  return *value;
}

Text Console::readRealToken() {
  Text token = readNumberToken();
  if (!isRealSyntax(token)) throw RuntimeError(errorMalformedNumber, ErrorPlace::readReal);
  return token;
}

Extended Console::readReal() {
  const Extended value = realValue(readRealToken());
  if (!isFiniteReal(value)) throw RuntimeError(errorOverflow, ErrorPlace::readReal);
  return value;
}

std::int32_t Console::readIntegerInPlace(std::int32_t min, std::int32_t max) {
  return lineInput_.readInPlace([this] { return readInteger(); },
                                [min, max](std::int32_t typed) { return typed >= min && typed <= max; });
}

Extended Console::readRealInPlace(const std::function<bool(Extended)>& accept) {
  return lineInput_.readInPlace([this] { return readReal(); }, accept);
}

// Text channels

bool Console::closePrintJob() {
  if (!printJob_) return true;
  // The screen is up to date before the hand-over, which may take time.
  flush();
  auto job = std::move(printJob_);
  return job->close();
}

void Console::closeChannel(TextChannel& channel) {
  if (channel.binding_ == TextChannel::Binding::printer && !closePrintJob()) handleBreak();
  channel.open_ = false;
}

void Console::bindToConsole(TextChannel& channel) {
  if (!closePrintJob()) handleBreak();
  channel.binding_ = TextChannel::Binding::console;
  channel.open_ = false;
}

void Console::bindToPrinter(TextChannel& channel) {
  if (!closePrintJob()) handleBreak();
  channel.binding_ = TextChannel::Binding::printer;
  channel.open_ = false;
}

void Console::bindToSink(TextChannel& channel, ByteSink& sink) {
  if (!closePrintJob()) handleBreak();
  channel.binding_ = TextChannel::Binding::sink;
  channel.sink_ = &sink;
  channel.open_ = false;
}

void Console::openForWriting(TextChannel& channel) {
  if (channel.binding_ == TextChannel::Binding::printer) printJob_ = printer_.open();
  channel.open_ = channel.binding_ != TextChannel::Binding::none;
}

void Console::emit(TextChannel& out, TextView s) {
  if (!out.open_) throw RuntimeError(errorFileNotOpen, ErrorPlace::channelWrite);
  if (out.binding_ == TextChannel::Binding::printer) {
    if (!printJob_) throw RuntimeError(errorFileNotOpen, ErrorPlace::channelWrite);
    printBuffer_.clear();
    appendUtf8(printBuffer_, s);
    if (!printJob_->write(printBuffer_)) handleBreak();
    return;
  }
  if (out.binding_ == TextChannel::Binding::sink) {
    printBuffer_.clear();
    appendUtf8(printBuffer_, s);
    out.sink_->write(printBuffer_);
    return;
  }
  checkBreak();
  screen_.write(s);
  present();
}

void Console::writeString(TextChannel& out, TextView s, int width) {
  if (width > 0 && s.size() < static_cast<std::size_t>(width))
    emit(out, padLeft(s, width));
  else
    emit(out, s);
}

void Console::writeChar(TextChannel& out, char32_t letter, int width) { writeString(out, TextView(&letter, 1), width); }

void Console::writeInteger(TextChannel& out, std::int64_t n, int width) {
  numberText_.clear();
  appendIntegerText(numberText_, n, width);
  emit(out, numberText_);
}

void Console::writeReal(TextChannel& out, Extended x, int width, int decimals) {
  numberText_.clear();
  appendRealText(numberText_, x, width, decimals);
  emit(out, numberText_);
}

void Console::writeLineEnd(TextChannel& out) {
  if (out.binding_ == TextChannel::Binding::sink && out.open_) {
    out.sink_->write("\n");
    return;
  }
  emit(out, U"\r\n");
}

}  // namespace common
