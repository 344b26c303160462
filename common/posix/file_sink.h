// Standard output of a command-line run: the bytes are gathered and written
// in large pieces; a write that fails raises the runtime error stop with
// the system's error number. While the sink exists, a reader that went away
// and a file beyond the size limit make writes fail (EPIPE, EFBIG) instead
// of ending the process by a signal, as in the dialog.
#pragma once

#include <signal.h>

#include <string>

#include "common/byte_sink.h"

namespace common::posix {

class FileSink : public ByteSink {
 public:
  explicit FileSink(int fd);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void write(std::string_view bytes) override;
  void flush() override;

 private:
  int fd_;
  std::string buffer_;
  struct sigaction previousPipe_ {};
  struct sigaction previousFileSize_ {};
};

}  // namespace common::posix
