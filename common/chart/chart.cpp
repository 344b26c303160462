// What both chart back ends share: the format a file name asks for.
#include "common/chart/chart.h"

#include <cctype>

namespace chart {

std::optional<ChartFormat> chartFormatFor(const std::string& path) {
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  std::string ending = path.substr(dot + 1);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ending == "svg") return ChartFormat::svg;
  if (ending == "pdf") return ChartFormat::pdf;
  if (ending == "png") return ChartFormat::png;
  return std::nullopt;
}

}  // namespace chart
