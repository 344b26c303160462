// The drawn chart lives in a module of its own (chart-cairo.so, with the
// drawing library and its dependencies): it is loaded at the first chart a
// program draws, so that every run without a chart starts without loading
// them. The module stands in lib/statistik-lehrprogramme/chart beside the folder
// of the program, in the build tree as where the package installs it.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "common/chart/chart.h"

namespace chart {
namespace {

using DrawChartFile = int (*)(const ChartData&, const std::string&, ChartFormat);

std::string modulePath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return {};
  std::string path(self, static_cast<std::size_t>(length));
  path.erase(path.find_last_of('/') + 1);
  return path + "../lib/statistik-lehrprogramme/chart/chart-cairo.so";
}

DrawChartFile loadModule() {
  const std::string path = modulePath();
  void* module = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  return reinterpret_cast<DrawChartFile>(::dlsym(module, "statsDrawChartFile"));
}

}  // namespace

int writeChartFile(const ChartData& data, const std::string& path, ChartFormat format) {
  static const DrawChartFile draw = loadModule();
  // Without its module the program draws no chart files, as a build
  // without the drawing library.
  if (!draw) return ENOTSUP;
  return draw(data, path, format);
}

}  // namespace chart
