// The chart as SVG text, drawn without a drawing library: the native SVG
// files and the web edition's charts.
#pragma once

#include <string>

#include "common/chart/chart_layout.h"

namespace chart {

// The whole SVG document of `scene`, in its canvas units (points).
std::string svgText(const Scene& scene);

}  // namespace chart
