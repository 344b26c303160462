/*
 * Sends bytes through raw descriptors and reports failures as error numbers; the closing step
 * takes its wording from outputFailure and its output path from writeAll.
 */
#include "common/posix/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace common::posix {

int writeAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // Waits without a time limit; poll's own result can be ignored because the next write
      // reports whatever is wrong.
      pollfd out{fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

int closeStandardOutput(int code) {
  // After EINTR the descriptor is closed all the same (Linux): nothing was
  // lost that a write would have reported.
  if (::close(STDOUT_FILENO) == 0 || errno == EINTR) return code;
  // Saved at once, since the string work and the write below may change errno.
  const int error = errno;
  if (const std::string reason = outputFailure(error); !reason.empty()) {
    const std::string line = reason + "\n";
    writeAll(STDERR_FILENO, line);
  }
  // With code 0 and error 28 the result is 28; with code 3 it stays 3.
  return code != 0 ? code : error;
}

std::string outputFailure(int error) {
  if (error == EPIPE) return {};
  return std::string("Die Ausgabe ließ sich nicht schreiben: ") + std::strerror(error) + ".";
}

}  // namespace common::posix
