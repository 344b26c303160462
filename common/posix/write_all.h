// One write loop for every descriptor the programs write to.
#pragma once

#include <string>
#include <string_view>

namespace common::posix {

// Writes all of `bytes` to `fd`, going on after interruptions and partial
// writes and waiting while a non-blocking descriptor is full. Returns 0
// when everything was written, otherwise the error number of the write that
// failed (EIO for a write that took nothing). Async-signal-safe.
int writeAll(int fd, std::string_view bytes);

// The program ends: closes standard output and checks it, as a file system
// may report a failed write (a full disk on a network file system) only
// then. Returns `code`, or, when the close failed and `code` is 0, its
// error number, with a line on standard error.
int closeStandardOutput(int code);

// What standard error says when standard output failed with `error`.
// Empty for a reader that went away (a pager quit, `head` had enough),
// which is no fault to report.
std::string outputFailure(int error);

}  // namespace common::posix
