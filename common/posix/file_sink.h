// Standard output of a command-line run: the bytes are gathered and written
// in large pieces; a write that fails raises the runtime error stop with
// the system's error number.
#pragma once

#include <string>

#include "common/command_line.h"

namespace common::posix {

class FileSink : public ByteSink {
 public:
  explicit FileSink(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  void flush() override;

 private:
  int fd_;
  std::string buffer_;
};

}  // namespace common::posix
