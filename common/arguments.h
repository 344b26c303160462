// The command line of the programs: they take no arguments, only --help and
// --version for the person who installed them.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace common {

struct ProgramInfo {
  std::string_view name;
  // German text that --help prints before the list of options, ending with
  // a line end: the usage line and what the program does.
  std::string_view usage;
};

// nullopt: no arguments, run the program. Otherwise the exit code after
// --help or --version (0) or after a refused argument (2).
std::optional<int> handleArguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                                   std::ostream& err);

// What --help prints: the usage text, every option, where to read more.
std::string helpText(const ProgramInfo& info);

// What --version prints: name and version, the copyright line, the licence.
std::string versionText(std::string_view program);

}  // namespace common
