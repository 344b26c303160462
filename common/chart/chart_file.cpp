// A chart file: laid out once, rendered by its back end into memory, then
// written by writeFileBytes.
#include <cerrno>
#include <new>

#include "common/chart/chart.h"
#include "common/chart/chart_render.h"
#include "common/chart/chart_svg.h"
#include "common/errors.h"
#include "common/visible_text.h"

namespace chart {

STATS_CATCHES_EXCEPTIONS int writeChartFile(const ChartData& data, const std::string& path, ChartFormat format,
                                            std::string* reason) {
  std::string bytes, why;
  int error = 0;
  try {
    const Scene scene = layOutChart(data);
    // SVG is written as text here in every build, its labels real text
    // elements; PDF and PNG come from the drawing module.
    if (format == ChartFormat::svg)
      bytes = svgText(scene);
    else
      error = renderChart(scene, format, bytes, why);
  } catch (const std::bad_alloc&) {
    error = ENOMEM;
  }
  if (error == 0) {
    error = writeFileBytes(path, bytes);
    if (error == EINVAL)
      why = "Die Grafik kann nicht geschrieben werden: " + common::visibleText(path) + " ist keine gewöhnliche Datei";
  }
  if (reason) *reason = why;
  return error;
}

}  // namespace chart
