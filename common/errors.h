// The one error path of the programs: a failing operation throws, and the
// console's run loop turns the exception into the error line and exit code.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace common {

// Error codes of the runtime error stop.
enum ErrorCode : int {
  errorMalformedNumber = 106,
  errorFileNotOpen = 103,
  errorPrinterWriteFault = 160,
  errorDivisionByZero = 200,
  errorOverflow = 205,
  errorInvalidOperation = 207,
};

// Exit code when the input ends while the program waits for a key or a line.
constexpr int inputEndedExitCode = 254;

// Where a runtime error arose: shown as "SSSS:OOOO" in the error line.
// The segment names the service, the offset the operation within it.
enum class ErrorPlace : std::uint32_t {
  readInteger = 0x0001'0001,
  readReal = 0x0001'0002,
  printerOpen = 0x0002'0001,
  printerWrite = 0x0002'0002,
  printerClose = 0x0002'0003,
  channelWrite = 0x0002'0004,
  standardOutput = 0x0002'0005,
  chartFile = 0x0002'0006,
  roundToInteger = 0x0003'0001,
  naturalLog = 0x0003'0002,
  exponential = 0x0003'0003,
  squareRoot = 0x0003'0004,
  realArithmetic = 0x0003'0005,
};

// A failed operation: ends the program with "Runtime error CCC at SSSS:OOOO."
// The reason, when given, is a line for the person running the program
// (what the operating system said); it goes to standard error, not onto
// the screen.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int code, ErrorPlace place, std::string reason = {});
  int code() const { return code_; }
  ErrorPlace place() const { return place_; }
  const std::string& reason() const { return reason_; }

 private:
  int code_;
  ErrorPlace place_;
  std::string reason_;
};

// The program ends now with the given exit code (endProgram, Ctrl-Break,
// input that ended while the program waited for more).
struct ProgramExit {
  int code;
};

// Marks a function that catches an exception. In the web build only the
// functions named in common/web/exception_catchers.json catch (an exception
// passes through every other one without its clean-up: it ends the program
// or is caught by one of these, so nothing that clean-up would do is
// missed), and they are found by name, so each keeps a frame of its own.
#ifdef __EMSCRIPTEN__
#define STATS_CATCHES_EXCEPTIONS [[gnu::noinline]]
#else
#define STATS_CATCHES_EXCEPTIONS
#endif

}  // namespace common
