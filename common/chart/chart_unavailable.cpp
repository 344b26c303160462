// Builds without the drawing module render no PDF or PNG.
#include <cerrno>

#include "common/chart/chart_render.h"

namespace chart {

int renderChart(const Scene&, ChartFormat, std::string&, std::string&) { return ENOTSUP; }

}  // namespace chart
