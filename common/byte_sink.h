// Where the bytes of a command-line run go: standard output, a file, a
// string in the tests.
#pragma once

#include <string>
#include <string_view>

namespace common {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // May keep the bytes until flush; raises the runtime error stop when the
  // device fails.
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() {}
};

// Keeps everything (tests).
class StringSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

}  // namespace common
