// A chart file: laid out once, rendered by its back end into memory, then
// written under a temporary name in the same folder and renamed at the end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "common/chart/chart.h"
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

int writeFile(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  int error = writeAll(fd, bytes);
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

int writeChartFile(const ChartData& data, const std::string& path, ChartFormat format, std::string* reason) {
  std::string bytes, why;
  int error = 0;
  try {
    error = renderChart(layOutChart(data), format, bytes, why);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) error = writeFile(path, bytes);
  if (reason) *reason = why;
  return error;
}

}  // namespace chart
