#include "common/posix/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace common::posix {

Key TerminalKeys::next() {
  for (;;) {
    session_.checkEnd();
    if (session_.takeBreak()) return Key::breakKey();
    if (display_) display_->update();
    const bool accepting = !display_ || display_->acceptingKeys();
    if (accepting) {
      if (decoder_.hasKey()) return decoder_.take();
      if (ended_) return Key::endOfInput();
    }
    pollfd fds[2] = {{session_.wakeFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
    const nfds_t count = accepting ? 2 : 1;
    const int timeout = accepting && decoder_.waiting() ? escapeTimeoutMs : -1;
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      decoder_.timeout();
      ended_ = true;
      continue;
    }
    if (ready == 0) {
      decoder_.timeout();
      continue;
    }
    if (fds[0].revents != 0) session_.drainWake();
    if (count == 2 && fds[1].revents != 0) {
      char buffer[256];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // The end of the stream (or a terminal that hung up): what was
        // held back counts as typed, then no key will ever come.
        decoder_.timeout();
        ended_ = true;
      }
    }
  }
}

bool TerminalKeys::keyTypedAhead() {
  if (display_ && !display_->acceptingKeys()) return false;
  if (decoder_.hasKey() || ended_) return true;
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

}  // namespace common::posix
