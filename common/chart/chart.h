// Charts of a discrete distribution: bars over consecutive whole numbers x,
// optionally a cumulative step line against a second axis, points of a
// theoretical distribution joined by a thin line, a marked position on the
// x axis and a level on the second axis. One layout (chart_layout.h)
// serves SVG, PDF and PNG files; a text chart with block characters serves
// terminals.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace chart {

struct ChartData {
  std::string title;
  std::vector<std::string> subtitle;  // lines below the title
  std::string xLabel;
  std::string yLabel;
  std::string y2Label;  // the second axis, for `steps`; empty when there is none

  long firstX = 0;                // x of bars[0]; the bars stand on firstX, firstX + 1, ...
  std::vector<double> bars;       // heights on the first axis
  std::vector<bool> highlighted;  // per bar, empty for none: drawn in the second bar style
  std::vector<double> steps;      // per bar, cumulative values on the second axis; empty for none
  std::vector<double> points;     // per bar, theoretical values on the first axis; empty for none
  double y2Max = 1;               // the second axis runs from 0 to y2Max

  std::optional<double> marker;  // a position on the x axis, drawn as a dashed vertical line
  std::string markerLabel;
  std::optional<double> level;  // a value on the second axis, drawn as a dashed horizontal line
  std::string levelLabel;
  std::string levelTick;  // the level's value, written at its height beside the second axis

  std::string barLegend;
  std::string highlightLegend;
  std::string stepLegend;
  std::string pointLegend;

  long lastX() const { return firstX + static_cast<long>(bars.size()) - 1; }
};

enum class ChartFormat { svg, pdf, png };

// The format a file name asks for by its ending (case-insensitive).
std::optional<ChartFormat> chartFormatFor(const std::string& path);

// Writes the chart to `path` in `format`, where a plain write would write:
// an existing file keeps its mode and other names, a symbolic link's target
// is written, and a name that is no regular file is refused (EINVAL). A new
// file appears only when it is complete: it is written under a temporary
// name in the same folder and renamed at the end, with the signals that end
// a program held meanwhile. Returns 0, or the operating system's error
// number (EIO when the drawing library fails without one). Where the reason
// is not the system's (no drawing module, no regular file), `reason` gets a
// German line naming it.
int writeChartFile(const ChartData& data, const std::string& path, ChartFormat format, std::string* reason = nullptr);

// The chart in 80 columns of text with Unicode block characters.
std::string textChart(const ChartData& data);

// The size of the drawing in PNG pixels; SVG and PDF have half of it in points.
inline constexpr int pngWidth = 1600;
inline constexpr int pngHeight = 1000;

}  // namespace chart
