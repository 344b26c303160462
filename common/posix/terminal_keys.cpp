/*
 * Supplies keys from the descriptor: next() checks the session's flags and the display before
 * asking the key reader, which gets its bytes through wait(), and a signal's wake byte cuts that
 * wait short.
 */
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
    if (display_ && !display_->acceptingKeys()) {
      // Keys wait until the screen can be shown again: only a signal wakes.
      pollfd wake{session_.wakeFd(), POLLIN, 0};
      // Drained before the loop reads the flags again: a signal arriving in between leaves a new
      // byte, so the next poll returns at once.
      if (::poll(&wake, 1, -1) > 0) session_.drainWake();
      continue;
    }
    if (const std::optional<Key> key = reader_.next()) return *key;
  }
}

TerminalKeys::Outcome TerminalKeys::wait(int timeoutMs, std::string& bytes) {
  pollfd fds[2] = {{session_.wakeFd(), POLLIN, 0}, {fd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0) return errno == EINTR ? Outcome::interrupted : Outcome::ended;
  if (ready == 0) return Outcome::timedOut;
  // Signals go first; input that is ready too stays unread in the descriptor for the next wait.
  if (fds[0].revents != 0) {
    session_.drainWake();
    return Outcome::interrupted;
  }
  char buffer[256];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    return Outcome::bytes;
  }
  // The end of the stream, or a terminal that hung up.
  return n == 0 || (errno != EINTR && errno != EAGAIN) ? Outcome::ended : Outcome::interrupted;
}

bool TerminalKeys::keyTypedAhead() {
  if (display_ && !display_->acceptingKeys()) return false;
  if (reader_.hasKey()) return true;
  pollfd fd{fd_, POLLIN, 0};
  return ::poll(&fd, 1, 0) > 0;
}

}  // namespace common::posix
