// The files a program in a web page writes (a command-line run's chart):
// each one is handed to the page whole, under its name, where the page
// reads it with FS.readFile (page_files.js). The page has no file system
// of its own to write into.
#include <emscripten.h>

#include "common/chart/chart_render.h"

namespace chart {
namespace {

// clang-format off
EM_JS(void, pageKeepFile, (const char* path, const char* bytes, int length), {
  Module['FS'].files[UTF8ToString(path)] = HEAPU8.slice(bytes, bytes + length);
});
// clang-format on

}  // namespace

int writeFileBytes(std::string path, const std::string& bytes) {
  pageKeepFile(path.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  return 0;
}

}  // namespace chart
