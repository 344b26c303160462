/*
 * Gathers bytes and writes them out once 64 KiB are held or on flush(). The destructor only puts
 * the earlier signal actions back, so the last bytes need a flush() before it.
 */
#include "common/posix/file_sink.h"

#include "common/errors.h"
#include "common/posix/write_all.h"

namespace common::posix {
namespace {

constexpr std::size_t gatherLimit = 64 * 1024;

}  // namespace

FileSink::FileSink(int fd) : fd_(fd) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previousPipe_);
  ::sigaction(SIGXFSZ, &ignore, &previousFileSize_);
}

FileSink::~FileSink() {
  ::sigaction(SIGPIPE, &previousPipe_, nullptr);
  ::sigaction(SIGXFSZ, &previousFileSize_, nullptr);
}

void FileSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= gatherLimit) flush();
}

void FileSink::flush() {
  const int error = writeAll(fd_, buffer_);
  // Cleared before the throw, so a later flush does not repeat these bytes.
  buffer_.clear();
  if (error != 0) throw RuntimeError(error, ErrorPlace::standardOutput, outputFailure(error));
}

}  // namespace common::posix
