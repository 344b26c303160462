// Loaded with LD_PRELOAD into a program under test: the close of standard
// output (descriptor 1) fails with EIO after it has closed the descriptor,
// as a network file system reports a write that failed late. Every other
// close is the system's.
#include <dlfcn.h>

#include <cerrno>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const auto systemClose = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  const int result = systemClose(fd);
  if (fd != 1 || result != 0) return result;
  errno = EIO;
  return -1;
}
