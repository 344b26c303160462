// Builds without the drawing library write no chart files.
#include <cerrno>

#include "common/chart/chart.h"

namespace chart {

int writeChartFile(const ChartData&, const std::string&, ChartFormat) { return ENOTSUP; }

}  // namespace chart
