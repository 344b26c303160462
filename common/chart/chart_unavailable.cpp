// Builds without the drawing module (the web edition) render no PDF or PNG;
// SVG and the text chart they draw themselves.
#include <cerrno>

#include "common/chart/chart_render.h"

namespace chart {

int renderChart(const Scene&, ChartFormat, std::string&, std::string& reason) {
  reason =
      "Die Grafik kann nicht geschrieben werden: PDF und PNG zeichnet diese Ausgabe nicht, nur .svg und die "
      "Textgrafik";
  return ENOTSUP;
}

}  // namespace chart
