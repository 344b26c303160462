// A chart file's bytes written where a plain write would write, under a
// temporary name in the same folder and renamed at the end where that keeps
// what the file was.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/chart/chart_render.h"

namespace chart {
namespace {

int writeAll(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// The file a name stands for: a symbolic link's target, followed as far as
// the system follows links. `status` gets the file's status; `exists` is
// false for a name that is free to be created. Returns 0 or an error number.
int resolveTarget(std::string& path, struct stat& status, bool& exists) {
  for (int links = 0; links < 40; ++links) {
    if (::lstat(path.c_str(), &status) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(status.st_mode)) {
      exists = true;
      return 0;
    }
    std::string target(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return errno;
    target.resize(static_cast<std::size_t>(length));
    if (target.empty() || target.front() != '/') {
      const auto slash = path.rfind('/');
      if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    }
    path = std::move(target);
  }
  return ELOOP;
}

// A free name beside `path` for mkstemp: the name with ".XXXXXX" where
// that fits the folder's limit on names, a short one otherwise.
std::string temporaryName(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::size_t nameLength = path.size() - folder.size();
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  if (nameLength + 7 <= static_cast<std::size_t>(limit)) return path + ".XXXXXX";
  return folder + ".grafik.XXXXXX";
}

// Signals that end a program and would leave the temporary file behind are
// held while it exists; one that came meanwhile takes effect when they are
// let through again, after the file is renamed or removed.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2}) sigaddset(&held, s);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

// Writes over an existing file in place, as a plain write does: for a file
// with more than one name or of another owner, which a rename would split
// off or take over.
int writeInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

// What a plain write refuses is refused, and nothing is written less
// safely: an existing file keeps its mode, its owner and its other names; a
// symbolic link's target is written; a name that is no regular file (a
// FIFO, a device, a folder) is refused. A new or singly named file of the
// user's appears only when complete.
int writeFileBytes(std::string path, const std::string& bytes) {
  struct stat status;
  bool exists = false;
  if (const int error = resolveTarget(path, status, exists)) return error;
  mode_t mode = 0;
  if (exists) {
    if (S_ISDIR(status.st_mode)) return EISDIR;
    if (!S_ISREG(status.st_mode)) return EINVAL;
    // Refused where a plain write is: tried without truncating.
    const int probe = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) return errno;
    ::close(probe);
    if (status.st_nlink > 1 || status.st_uid != ::geteuid()) return writeInPlace(path, bytes);
    mode = status.st_mode & 07777;
  } else {
#ifdef __EMSCRIPTEN__
    // The web edition's file system has no users, and its umask reads 0777.
    mode = 0644;
#else
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
#endif
  }

  HeldSignals held;
  std::string temporary = temporaryName(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    // A folder closed to new files may still hold a writable file.
    if (exists && (errno == EACCES || errno == EROFS || errno == EPERM)) return writeInPlace(path, bytes);
    return errno;
  }
  // mkstemp makes the file private; give it the mode of the file it
  // replaces, or that of a new file, and the group of the one it replaces.
  if (exists && status.st_gid != ::getegid() && ::fchown(fd, static_cast<uid_t>(-1), status.st_gid) != 0) {
    // A group the user is not in stays the user's: as a new file's.
  }
  ::fchmod(fd, mode);
  int error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace chart
