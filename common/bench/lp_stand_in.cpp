// Stands in for lp in the printing benchmarks: one small program that
// reads its whole input, as lp takes a job, and throws it away, or keeps
// it in the file that BENCH_LP_COPY names (for the benchmark's checks).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

int main() {
  static char buffer[1 << 16];
  const char* copy = std::getenv("BENCH_LP_COPY");
  const int out = copy ? ::open(copy, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n > 0) {
      if (out >= 0 && ::write(out, buffer, static_cast<std::size_t>(n)) != n) return 1;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n == 0 ? 0 : 1;
  }
}
