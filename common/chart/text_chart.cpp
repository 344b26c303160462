// The text chart: 80 columns, bars of block characters in eighths of a row,
// the cumulative values as dots against a second axis on the right.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/chart/chart.h"
#include "common/chart/chart_axis.h"
#include "common/text.h"

namespace chart {
namespace {

constexpr int totalWidth = 80;
constexpr int labelWidth = 7;  // left labels, then the axis column
// With 7 label columns and the axis the plot starts at column 8 and ends before column 71 at the
// latest, which leaves 9 columns for the right axis and its labels.
constexpr int plotWidth = 63;  // columns of bars
constexpr int plotHeight = 16;
// Indexed by the number of eighths filled, from 0 (a space) to 8 (the full block).
constexpr char32_t eighths[] = U" ▁▂▃▄▅▆▇█";

// The bars as they fit into the columns: one group per bar when there are
// few, otherwise consecutive bars taken together (mean height, last
// cumulative value, highlighted when any of them is).
struct Group {
  long firstX = 0;
  long lastX = 0;
  double bar = 0;
  double point = 0;
  // Negative means that there is no cumulative value for the group, and no dot is drawn.
  double step = -1;
  bool highlighted = false;
};

// Rounding the group size up keeps the groups within the 63 columns: 100 bars give (100 + 62) / 63
// = 2 bars a group, so 50 groups of one column each. Ten bars stay single and get 63 / 10 = 6
// columns each. The last group may hold fewer bars, so its mean is taken over its own number.
std::vector<Group> groupBars(const ChartData& data, int& columnsPerGroup) {
  const std::size_t count = data.bars.size();
  const std::size_t perGroup = count <= plotWidth ? 1 : (count + plotWidth - 1) / plotWidth;
  std::vector<Group> groups;
  for (std::size_t start = 0; start < count; start += perGroup) {
    const std::size_t end = std::min(count, start + perGroup);
    Group g;
    g.firstX = data.firstX + static_cast<long>(start);
    g.lastX = data.firstX + static_cast<long>(end) - 1;
    for (std::size_t i = start; i < end; ++i) {
      g.bar += data.bars[i];
      if (i < data.points.size()) g.point += data.points[i];
      if (i < data.highlighted.size() && data.highlighted[i]) g.highlighted = true;
    }
    g.bar /= static_cast<double>(end - start);
    g.point /= static_cast<double>(end - start);
    if (end - 1 < data.steps.size()) g.step = data.steps[end - 1];
    groups.push_back(g);
  }
  // Without bars there are no groups to divide by, and the width is set to 1.
  columnsPerGroup = groups.empty() ? 1 : std::max(1, plotWidth / static_cast<int>(groups.size()));
  return groups;
}

// The row (0 = top) in which a value between 0 and `top` stands.
int rowOf(double value, double top) {
  // Half of `top` gives 8 rows from the bottom, so row 7. A value equal to `top` gives 16, one row
  // above the plot, and the clamp brings it back to row 0. `top` must be above 0.
  const int fromBottom = static_cast<int>(std::floor(value / top * plotHeight));
  return std::clamp(plotHeight - 1 - fromBottom, 0, plotHeight - 1);
}

// Writes over what the row holds and drops whatever falls outside columns 0 to 79, so callers may
// pass a start left of the edge. The row must be 80 characters long.
void put(common::Text& row, int column, common::TextView text) {
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < totalWidth; ++i)
    if (column + static_cast<int>(i) >= 0) row[static_cast<std::size_t>(column) + i] = text[i];
}

common::Text rightAligned(const std::string& label, int width) {
  // Decoded before padding, so that the width counts characters and not UTF-8 bytes.
  return common::padLeft(common::fromUtf8(label), width);
}

// A title or subtitle in lines of at most 80 columns: broken at the last
// gap of several spaces in the second half of the width (where the
// subtitles separate their parts), else at the last space, else cut.
std::string wrapped(const std::string& utf8) {
  common::Text rest = common::fromUtf8(utf8);
  const std::size_t width = totalWidth;
  std::string out;
  while (rest.size() > width) {
    std::size_t cut = 0;
    // The text is longer than 80 here, so index 80 exists; a space found there still leaves a full
    // line of 80 before it. The cut is at least 1, so each round shortens the rest and the loop
    // ends.
    for (std::size_t i = width; i > width / 2 && cut == 0; --i)
      if (rest[i] == U' ' && rest[i - 1] == U' ') cut = i;
    for (std::size_t i = width; i > 0 && cut == 0; --i)
      if (rest[i] == U' ') cut = i;
    if (cut == 0) cut = width;
    common::Text head = rest.substr(0, cut);
    while (!head.empty() && head.back() == U' ') head.pop_back();
    out += common::toUtf8(head) + "\n";
    rest.erase(0, cut);
    // If only spaces remain, the search gives npos and the erase empties the rest.
    rest.erase(0, rest.find_first_not_of(U' '));
  }
  return out + common::toUtf8(rest) + "\n";
}

std::string line(const common::Text& row) {
  std::string out = common::toUtf8(row);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + "\n";
}

}  // namespace

// Paints into a grid of characters and turns it into lines only when it is complete. The order of
// painting decides what is seen: bars first, then the marker in blank cells, then the dots over
// either, and last the level line in cells still blank. Bars and points share the left scale,
// while steps and the level use the right one up to y2Max, which is drawn only when there are
// steps.
std::string textChart(const ChartData& data) {
  std::string out = wrapped(data.title);
  for (const auto& s : data.subtitle) out += wrapped(s);
  out += "\n";

  int columns = 1;
  const std::vector<Group> groups = groupBars(data, columns);
  const bool secondAxis = !data.steps.empty();
  double largest = 0;
  for (const auto& g : groups) largest = std::max({largest, g.bar, g.point});
  const AxisScale scale = scaleFor(largest, 4);
  // With two or more columns the last one of each group stays free as the gap: 6 columns give 5 of
  // bar and the marks at offset 5. With a single column the marks stand on the bar itself.
  const int barColumns = columns >= 2 ? columns - 1 : 1;
  const int markColumn = columns >= 2 ? columns - 1 : 0;  // the dots stand in the gap beside the bar
  const int plotLeft = labelWidth + 1;
  const int plotRight = plotLeft + static_cast<int>(groups.size()) * columns;

  std::vector<common::Text> rows(plotHeight, common::Text(totalWidth, U' '));
  const double rowValue = scale.top / plotHeight;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const Group& g = groups[gi];
    const int left = plotLeft + static_cast<int>(gi) * columns;
    for (int r = 0; r < plotHeight; ++r) {
      const double rowBottom = rowValue * (plotHeight - 1 - r);
      // The part of the bar above the row's lower edge, in eighths. With rows worth 1 each, a bar
      // of 2.5 gives 20 and 12 in the two lowest rows, both held to 8, then 4 (half a block), then
      // a negative number held to 0.
      const int filled = std::clamp(static_cast<int>(std::lround((g.bar - rowBottom) / rowValue * 8)), 0, 8);
      char32_t cell = eighths[filled];
      // Only full cells have a shaded form; the partly filled top of a highlighted bar looks like
      // that of the others.
      if (g.highlighted && filled == 8) cell = U'▓';
      for (int c = 0; c < barColumns; ++c) rows[r][static_cast<std::size_t>(left + c)] = cell;
    }
    // The marker stands in the gap beside the bars, which lies between lastX
    // and lastX + 1, or in the column of the bars when there is no gap.
    const double from = static_cast<double>(g.firstX) - (columns >= 2 && gi > 0 ? 0 : 0.5);
    const double to = static_cast<double>(g.lastX) + (columns >= 2 ? 1 : 0.5);
    if (data.marker && from <= *data.marker && *data.marker < to)
      for (auto& row : rows)
        if (row[static_cast<std::size_t>(left + markColumn)] == U' ')
          row[static_cast<std::size_t>(left + markColumn)] = U'┊';
    if (!data.points.empty()) rows[rowOf(g.point, scale.top)][static_cast<std::size_t>(left + markColumn)] = U'×';
    // Written after the point, so where both fall into one cell the cumulative dot is the one that
    // stays.
    if (secondAxis && g.step >= 0) rows[rowOf(g.step, data.y2Max)][static_cast<std::size_t>(left + markColumn)] = U'•';
  }
  if (data.level && secondAxis)
    for (int c = plotLeft; c < plotRight; ++c)
      if (rows[rowOf(*data.level, data.y2Max)][static_cast<std::size_t>(c)] == U' ')
        rows[rowOf(*data.level, data.y2Max)][static_cast<std::size_t>(c)] = U'┄';

  // Axes and their labels.
  const int decimals = decimalsFor(scale.step);
  for (auto& row : rows) row[labelWidth] = U'│';
  // The half step of slack keeps the top tick when repeated adding has drifted slightly past it.
  // Zero is left out, as it stands on the axis line below the plot.
  for (double v = scale.step; v <= scale.top + scale.step / 2; v += scale.step) {
    // A tick names the highest row that a bar of its value fills: half of the top gives row 8, and
    // such a bar fills rows 8 to 15.
    const int r = plotHeight - static_cast<int>(std::lround(v / scale.top * plotHeight));
    put(rows[static_cast<std::size_t>(std::max(r, 0))], 0, rightAligned(tickLabel(v, decimals), labelWidth) + U"┤");
  }
  if (secondAxis) {
    const double step2 = niceStep(data.y2Max, 2);
    const int decimals2 = decimalsFor(step2);
    for (auto& row : rows) row[static_cast<std::size_t>(plotRight)] = U'│';
    for (double v = step2; v <= data.y2Max + step2 / 2; v += step2) {
      const int r = plotHeight - static_cast<int>(std::lround(v / data.y2Max * plotHeight));
      put(rows[static_cast<std::size_t>(std::max(r, 0))], plotRight, U"├" + common::fromUtf8(tickLabel(v, decimals2)));
    }
  }

  common::Text head(totalWidth, U' ');
  put(head, 0, common::fromUtf8(data.yLabel));
  if (secondAxis) {
    const common::Text label = common::fromUtf8(data.y2Label);
    // Set so that it ends in the last column; where the two labels meet, this one overwrites the
    // left one.
    put(head, totalWidth - static_cast<int>(label.size()), label);
  }
  out += line(head);
  for (const auto& row : rows) out += line(row);

  common::Text axis(totalWidth, U' ');
  put(axis, 0, rightAligned("0", labelWidth) + U"┼");
  for (int c = plotLeft; c < plotRight; ++c) axis[static_cast<std::size_t>(c)] = U'─';
  if (secondAxis) put(axis, plotRight, U"┴0");
  common::Text ticks(totalWidth, U' ');
  // Bars stand at whole numbers, so the step is rounded to one, and the lower limit of 1 keeps the
  // division below from meeting 0.
  const double xStep = std::max(1.0, std::round(niceStep(static_cast<double>(data.bars.size()), 8)));
  int freeFrom = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const Group& g = groups[gi];
    // The first multiple of the step from firstX on; the group gets a tick only if it reaches that
    // far. With a step of 5, a group of 9 to 10 gets 10, and one of 11 to 12 finds 15 and gets
    // none.
    const long tick = static_cast<long>(std::ceil(static_cast<double>(g.firstX) / xStep) * xStep);
    if (tick > g.lastX) continue;
    const int centre = plotLeft + static_cast<int>(gi) * columns + (barColumns - 1) / 2;
    const common::Text label = common::fromUtf8(tickLabel(static_cast<double>(tick), 0));
    const int start = centre - static_cast<int>(label.size() - 1) / 2;
    // A label that would touch the one before it is left out together with its tick mark; one
    // blank column always stays between two labels.
    if (start < freeFrom) continue;
    axis[static_cast<std::size_t>(centre)] = U'┬';
    put(ticks, start, label);
    freeFrom = start + static_cast<int>(label.size()) + 1;
  }
  out += line(axis);
  out += line(ticks);
  common::Text xLabel(totalWidth, U' ');
  const common::Text xText = common::fromUtf8(data.xLabel);
  put(xLabel, (plotLeft + plotRight - static_cast<int>(xText.size())) / 2, xText);
  out += line(xLabel);

  // The legend, entries wrapped at 80 columns.
  std::vector<std::string> entries;
  if (!data.barLegend.empty()) entries.push_back("█ " + data.barLegend);
  if (!data.highlightLegend.empty() &&
      std::find(data.highlighted.begin(), data.highlighted.end(), true) != data.highlighted.end())
    entries.push_back("▓ " + data.highlightLegend);
  if (secondAxis && !data.stepLegend.empty()) entries.push_back("• " + data.stepLegend);
  if (!data.points.empty() && !data.pointLegend.empty()) entries.push_back("× " + data.pointLegend);
  if (data.marker && !data.markerLabel.empty()) entries.push_back("┊ " + data.markerLabel);
  if (data.level && secondAxis && !data.levelLabel.empty()) entries.push_back("┄ " + data.levelLabel);
  std::string legend;
  std::size_t legendWidth = 0;
  for (const auto& e : entries) {
    // Counted in characters, since the symbols at the front take several bytes each in UTF-8.
    const std::size_t width = common::fromUtf8(e).size();
    // The 3 is the gap that would come before the entry. An entry longer than 80 columns is not
    // broken but gets a line of its own.
    if (legendWidth > 0 && legendWidth + 3 + width > totalWidth) {
      out += legend + "\n";
      legend.clear();
      legendWidth = 0;
    }
    if (legendWidth > 0) {
      legend += "   ";
      legendWidth += 3;
    }
    legend += e;
    legendWidth += width;
  }
  if (!legend.empty()) out += legend + "\n";
  return out;
}

}  // namespace chart
