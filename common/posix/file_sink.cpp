#include "common/posix/file_sink.h"

#include "common/errors.h"
#include "common/posix/write_all.h"

namespace common::posix {
namespace {

constexpr std::size_t gatherLimit = 64 * 1024;

}  // namespace

void FileSink::write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= gatherLimit) flush();
}

void FileSink::flush() {
  const int error = writeAll(fd_, buffer_);
  buffer_.clear();
  if (error != 0) throw RuntimeError(error, ErrorPlace::standardOutput, outputFailure(error));
}

}  // namespace common::posix
