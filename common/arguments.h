// The command line of the programs: they take no arguments, only --help and
// --version for the person who installed them.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace common {

struct ProgramInfo {
  std::string_view name;
  // German usage text printed by --help, ending with a line end.
  std::string_view usage;
};

// nullopt: no arguments, run the program. Otherwise the exit code after
// --help or --version (0) or after a refused argument (2).
std::optional<int> handleArguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                                   std::ostream& err);

}  // namespace common
