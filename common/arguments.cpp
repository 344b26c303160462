#include "common/arguments.h"

#include <string>

#ifndef STATS_VERSION
#define STATS_VERSION "0"
#endif

namespace common {

std::optional<int> handleArguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                                   std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string_view first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    out << info.usage;
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << info.name << ' ' << STATS_VERSION << '\n';
    return 0;
  }
  err << info.name << ": unbekanntes Argument \"" << first << "\" (Hilfe mit --help)\n";
  return 2;
}

}  // namespace common
