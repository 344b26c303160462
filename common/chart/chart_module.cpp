// PDF and PNG charts come from a module of their own (chart-cairo.so, with
// the drawing library and its dependencies): it is loaded at the first such
// chart a program draws, so that every run without one starts without
// loading them. The module stands in lib/statistik-lehrprogramme/chart
// beside the folder of the program, in the build tree as where the package
// installs it. Only plain C crosses to it (chart_scene.h).
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "common/chart/chart_render.h"
#include "common/visible_text.h"

namespace chart {
namespace {

constexpr const char* moduleName = "chart-cairo.so";

// The module's path: lib/statistik-lehrprogramme/chart in the folder above
// the program's own.
std::string modulePath() {
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return std::string("../lib/statistik-lehrprogramme/chart/") + moduleName;
  std::string path(self, static_cast<std::size_t>(length));
  path.erase(path.find_last_of('/') + 1);                                        // the program's folder
  if (path.size() > 1) path.erase(path.find_last_of('/', path.size() - 2) + 1);  // the one above
  return path + "lib/statistik-lehrprogramme/chart/" + moduleName;
}

struct Module {
  StatsChartRender render = nullptr;
  int error = 0;
  std::string reason;
};

Module loadModule() {
  Module module;
  const std::string path = modulePath();
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    module.error = errno;
    module.reason = "Das Grafikmodul " + std::string(moduleName) + " fehlt, gesucht als " + common::visibleText(path) +
                    " (ohne es nur .svg oder die Textgrafik)";
    return module;
  }
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) module.render = reinterpret_cast<StatsChartRender>(::dlsym(handle, STATS_CHART_RENDER_NAME));
  if (!module.render) {
    const char* why = ::dlerror();
    module.error = ELIBBAD;
    module.reason = "Das Grafikmodul " + std::string(moduleName) +
                    " kann nicht geladen werden: " + common::visibleText(path) +
                    (why ? std::string(": ") + why : std::string());
  }
  return module;
}

int appendBytes(void* closure, const unsigned char* bytes, std::size_t length) {
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
    return 0;
  } catch (...) {
    return ENOMEM;
  }
}

int moduleFormat(ChartFormat format) {
  switch (format) {
    case ChartFormat::svg:
      return STATS_CHART_SVG;
    case ChartFormat::pdf:
      return STATS_CHART_PDF;
    case ChartFormat::png:
      break;
  }
  return STATS_CHART_PNG;
}

}  // namespace

int renderChart(const Scene& scene, ChartFormat format, std::string& bytes, std::string& reason) {
  static const Module module = loadModule();
  if (!module.render) {
    reason = module.reason;
    return module.error;
  }
  const StatsChartScene view = scene.view();
  return module.render(&view, moduleFormat(format), appendBytes, &bytes);
}

}  // namespace chart
