#include "common/arguments.h"

#ifndef STATS_VERSION
#define STATS_VERSION "0"
#endif
#ifndef STATS_COPYRIGHT
#define STATS_COPYRIGHT ""
#endif
#ifndef STATS_LICENSE
#define STATS_LICENSE ""
#endif

namespace common {

std::string versionText(std::string_view program) {
  std::string text(program);
  text +=
      " " STATS_VERSION
      "\n"
      "Copyright (c) " STATS_COPYRIGHT
      "\n"
      "Lizenz " STATS_LICENSE " (SPDX-License-Identifier: " STATS_LICENSE "): <https://spdx.org/licenses/" STATS_LICENSE
      ".html>\n"
      "Dies ist freie Software: Sie dürfen sie ändern und weitergeben.\n"
      "Es gibt keine Garantie, soweit das Gesetz es zulässt.\n";
  return text;
}

std::string helpText(const ProgramInfo& info) {
  std::string text(info.usage);
  text +=
      "\n"
      "Optionen:\n"
      "  -h, --help     diese Hilfe ausgeben und beenden\n"
      "      --version  Version, Copyright und Lizenz ausgeben und beenden\n"
      "\n"
      "Mehr im Handbuch: man ";
  text += info.name;
  text += '\n';
  return text;
}

std::optional<int> handleArguments(int argc, const char* const* argv, const ProgramInfo& info, std::ostream& out,
                                   std::ostream& err) {
  if (argc <= 1) return std::nullopt;
  const std::string_view first = argv[1];
  if (argc == 2 && (first == "--help" || first == "-h")) {
    out << helpText(info);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    out << versionText(info.name);
    return 0;
  }
  err << info.name << ": unbekanntes Argument \"" << first << "\" (Hilfe mit --help)\n";
  return 2;
}

}  // namespace common
