// The back ends behind writeChartFile: a scene to the bytes of a file.
#pragma once

#include <string>

#include "common/chart/chart.h"
#include "common/chart/chart_layout.h"

namespace chart {

// The file of `scene` in `format`, appended to `bytes`. Returns 0 or an
// error number; where the reason is not the system's (no drawing module),
// `reason` gets a German line that names it.
int renderChart(const Scene& scene, ChartFormat format, std::string& bytes, std::string& reason);

}  // namespace chart
