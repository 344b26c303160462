// Stands in for lp in the printing benchmarks: one small program that
// reads its whole input and throws it away, as lp takes a job.
#include <unistd.h>

#include <cerrno>

int main() {
  static char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return n == 0 ? 0 : 1;
  }
}
