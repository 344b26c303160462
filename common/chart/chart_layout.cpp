// The drawn chart's layout: every shape and text of it, placed on a canvas
// of 800 x 500 units, as a scene for the back ends to paint.
#include "common/chart/chart_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/chart/chart_axis.h"

namespace chart {

// The result holds raw pointers into items_, points_ and text_, so this Scene must outlive it, and
// a later point(), shape() or text() may reallocate and leave them dangling.
StatsChartScene Scene::view() const {
  return StatsChartScene{width_, height_, chartFontFamily, items_.data(), items_.size(), points_.data(), text_.data()};
}

// The item takes every point from `first` to the end of points_, so call this right after adding
// the shape's points. An item that shares older points must have its count set back, as
// Layout::styled does. The returned reference points into items_ and may dangle after the next
// shape() or text().
StatsChartItem& Scene::shape(StatsChartKind kind, std::size_t first) {
  StatsChartItem item{};
  item.kind = kind;
  item.first = first;
  item.count = pointCount() - first;
  items_.push_back(item);
  return items_.back();
}

// textFirst and textLength count bytes of text_, not characters, so a label with ≤ or „ is longer
// here than it looks. The bytes are copied, so the caller's string may be a temporary.
StatsChartItem& Scene::text(std::string_view text, double x, double y, double size, StatsChartAnchor anchor) {
  StatsChartItem item{};
  item.kind = STATS_CHART_TEXT;
  item.textFirst = text_.size();
  item.textLength = text.size();
  text_.append(text);
  item.x = x;
  item.y = y;
  item.size = size;
  item.anchor = anchor;
  items_.push_back(item);
  return items_.back();
}

// Works byte by byte and compares with ASCII only, so UTF-8 sequences already in the text pass
// through unchanged. For example, "p <= 0.05" becomes "p ≤ 0,05".
std::string germanTypography(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if ((c == '<' || c == '>') && next == '=') {
      out += c == '<' ? "≤" : "≥";
      ++i;
    } else if (c == '.' && i > 0 && digit(text[i - 1]) && digit(next)) {
      // A digit is needed on both sides, so the full stop in "Nr. 5" or at the end of a text
      // stays; there `next` is '\0', which is no digit.
      out += ',';
    } else if (c == '"') {
      // Opening at the start and after a space or bracket, closing elsewhere.
      const char before = i > 0 ? text[i - 1] : ' ';
      out += before == ' ' || before == '(' || before == '[' ? "„" : "“";
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

constexpr double canvasWidth = pngWidth / 2.0;
constexpr double canvasHeight = pngHeight / 2.0;

constexpr StatsChartColour rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }

// Okabe-Ito colours, told apart by colour-blind readers; the bars' two styles
// also differ in grey level and the highlighted one carries hatching, so a
// black-and-white print keeps them apart.
constexpr StatsChartColour white = rgb(1, 1, 1);
constexpr StatsChartColour barFill = rgb(0.337, 0.706, 0.914);      // sky blue, light
constexpr StatsChartColour barEdge = rgb(0.0, 0.447, 0.698);        // blue
constexpr StatsChartColour highlightFill = rgb(0.835, 0.369, 0.0);  // vermillion, dark
constexpr StatsChartColour highlightEdge = rgb(0.45, 0.2, 0.0);
// The colour of highlightFill at 14 % opacity, laid down before the grid and the bars so that it
// stays behind both.
constexpr StatsChartColour highlightTint = rgb(0.835, 0.369, 0.0, 0.14);
constexpr StatsChartColour hatchColour = rgb(0, 0, 0, 0.55);
constexpr StatsChartColour stepColour = rgb(0.0, 0.0, 0.0);       // black, solid
constexpr StatsChartColour pointColour = rgb(0.8, 0.475, 0.655);  // reddish purple, white-filled circles
constexpr StatsChartColour markerColour = rgb(0.0, 0.62, 0.451);  // bluish green, dashed
constexpr StatsChartColour levelColour = rgb(0.35, 0.35, 0.35);   // dark grey, long dashes
constexpr StatsChartColour gridColour = rgb(0.88, 0.88, 0.88);
constexpr StatsChartColour textColour = rgb(0.1, 0.1, 0.1);

// The two dashed lines: the marker on the x axis and the level on the
// second axis, told apart by their dash patterns in black and white too.
struct DashStyle {
  StatsChartColour colour;
  double width;
  // Lengths of dash and gap in turn; only the first `count` entries are used, and the rest are
  // zero.
  double dashes[4];
  int count;
};
constexpr DashStyle markerStyle{markerColour, 1.6, {6, 4}, 2};
constexpr DashStyle levelStyle{levelColour, 1.4, {12, 4, 2, 4}, 4};

constexpr double titleSize = 19, labelSize = 12.5, tickSize = 11, legendSize = 11.5;

// Lays out one chart in one pass. It keeps a reference to the data, which must outlive it, and
// build() moves the scene out, so an object serves for a single call.
class Layout {
 public:
  explicit Layout(const ChartData& data) : data_(data), scene_(canvasWidth, canvasHeight) {}

  // Items are appended from back to front: background, tint, grid, bars, then the lines above
  // them. layOut() must come before the drawing methods, because xOf, yOf and y2Of read the plot's
  // edges and scale that it sets.
  Scene build() {
    const std::size_t first = scene_.pointCount();
    box(0, 0, canvasWidth, canvasHeight);
    fillOf(scene_.shape(STATS_CHART_POLYGON, first), white);
    layOut();
    drawHighlightBackground();
    drawGridAndAxes();
    drawBars();
    if (!data_.steps.empty()) drawSteps();
    if (!data_.points.empty()) drawPoints();
    if (data_.marker) drawMarker();
    if (data_.level && hasSecondAxis()) drawLevel();
    drawLegend();
    return std::move(scene_);
  }

 private:
  // The steps alone decide whether there is a second axis; the right margin, the right-hand ticks
  // and the level all depend on this.
  bool hasSecondAxis() const { return !data_.steps.empty(); }
  double count() const { return static_cast<double>(data_.bars.size()); }
  // `highlighted` may be shorter than `bars`; bars beyond its end count as normal.
  bool isHighlighted(std::size_t i) const { return i < data_.highlighted.size() && data_.highlighted[i]; }
  // From a bar's index to its x value: with firstX 3, bar 2 stands at x = 5. xOf expects this
  // value, not the index.
  double xAt(std::size_t i) const { return static_cast<double>(data_.firstX) + static_cast<double>(i); }

  static void fillOf(StatsChartItem& item, StatsChartColour colour) {
    item.filled = 1;
    item.fill = colour;
  }
  static void strokeOf(StatsChartItem& item, StatsChartColour colour, double width) {
    item.stroke = colour;
    item.strokeWidth = width;
  }

  // Only adds the corners; the caller notes pointCount() beforehand and makes the item afterwards.
  void box(double left, double top, double right, double bottom) {
    scene_.point(left, top);
    scene_.point(right, top);
    scene_.point(right, bottom);
    scene_.point(left, bottom);
  }

  void line(double x0, double y0, double x1, double y1, StatsChartColour colour, double width) {
    const std::size_t first = scene_.pointCount();
    scene_.point(x0, y0);
    scene_.point(x1, y1);
    strokeOf(scene_.shape(STATS_CHART_POLYLINE, first), colour, width);
  }

  void dashedLine(const DashStyle& style, double x0, double y0, double x1, double y1) {
    const std::size_t first = scene_.pointCount();
    scene_.point(x0, y0);
    scene_.point(x1, y1);
    StatsChartItem& item = scene_.shape(STATS_CHART_POLYLINE, first);
    strokeOf(item, style.colour, style.width);
    std::copy(std::begin(style.dashes), std::end(style.dashes), item.dashes);
    item.dashCount = style.count;
  }

  // An empty label adds no item, so callers pass optional texts without checking them.
  void text(const std::string& text, double x, double y, double size, StatsChartAnchor anchor, bool bold = false,
            double angle = 0) {
    if (text.empty()) return;
    StatsChartItem& item = scene_.text(germanTypography(text), x, y, size, anchor);
    item.fill = textColour;
    item.bold = bold;
    item.angle = angle;
  }

  // `largest` covers bars and points, which share the left axis; the steps have their own. The
  // first baseline is at 28, and each subtitle line moves the plot down by 17: two lines put top_
  // at 86. On a canvas 500 high, bottom_ is 422, leaving room for tick labels, the axis label and
  // the legend.
  void layOut() {
    double largest = 0;
    for (double v : data_.bars) largest = std::max(largest, v);
    for (double v : data_.points) largest = std::max(largest, v);
    scale_ = scaleFor(largest, 6);
    top_ = 52 + 17 * static_cast<double>(data_.subtitle.size());
    bottom_ = canvasHeight - 78;
    left_ = 78;
    right_ = canvasWidth - (hasSecondAxis() ? 70 : 28);
  }

  // Bar i stands on [xOf(i) - barHalf, xOf(i) + barHalf] of the plot.
  double xOf(double x) const {
    // The plot spans firstX - 0.5 to firstX + count - 0.5, so the outer bars get their full width.
    // With firstX 0, ten bars and the plot from 78 to 772, xOf(0) is 78 + 0.5 / 10 * 694 = 112.7.
    // The max with 1 keeps an empty chart from dividing by zero.
    const double from = static_cast<double>(data_.firstX) - 0.5;
    return left_ + (x - from) / std::max(count(), 1.0) * (right_ - left_);
  }
  // y grows downwards on the canvas: 0 lies on bottom_ and scale_.top on top_. Between 422 and 52,
  // half of scale_.top gives 237.
  double yOf(double v) const { return bottom_ - v / scale_.top * (bottom_ - top_); }
  // Needs y2Max above zero. Values outside 0 to y2Max would land off the plot, so the steps and
  // the level are clamped before they come here.
  double y2Of(double v) const { return bottom_ - v / data_.y2Max * (bottom_ - top_); }
  double unitWidth() const { return (right_ - left_) / std::max(count(), 1.0); }

  void drawGridAndAxes() {
    text(data_.title, canvasWidth / 2, 28, titleSize, STATS_CHART_MIDDLE, true);
    double y = 28 + 19;
    for (const auto& line : data_.subtitle) {
      text(line, canvasWidth / 2, y, labelSize, STATS_CHART_MIDDLE);
      y += 17;
    }

    const int decimals = decimalsFor(scale_.step);
    // The half step in the limit absorbs rounding in the repeated addition: 0.1 added three times
    // gives 0.30000000000000004, which would miss a top of 0.3.
    for (double v = 0; v <= scale_.top + scale_.step / 2; v += scale_.step) {
      line(left_, yOf(v), right_, yOf(v), gridColour, 0.6);
      text(tickLabel(v, decimals), left_ - 6, yOf(v) + 4, tickSize, STATS_CHART_END);
    }

    // x ticks at whole numbers of a nice step.
    const double xStep = std::max(1.0, std::round(niceStep(count(), 10)));
    // Ticks fall on multiples of xStep, not on firstX: from 7 with a step of 5, ceil(1.4) * 5 puts
    // the first at 10. As xStep is whole and at least 1, the sums stay exact and the loop needs no
    // half step.
    const double firstTick = std::ceil(static_cast<double>(data_.firstX) / xStep) * xStep;
    for (double x = firstTick; x <= static_cast<double>(data_.lastX()); x += xStep) {
      line(xOf(x), bottom_, xOf(x), bottom_ + 5, textColour, 0.6);
      text(tickLabel(x, 0), xOf(x), bottom_ + 18, tickSize, STATS_CHART_MIDDLE);
    }

    const std::size_t first = scene_.pointCount();
    scene_.point(left_, top_);
    scene_.point(left_, bottom_);
    scene_.point(right_, bottom_);
    if (hasSecondAxis()) scene_.point(right_, top_);
    strokeOf(scene_.shape(STATS_CHART_POLYLINE, first), textColour, 1.2);

    text(data_.xLabel, (left_ + right_) / 2, bottom_ + 36, labelSize, STATS_CHART_MIDDLE);
    text(data_.yLabel, 22, (top_ + bottom_) / 2, labelSize, STATS_CHART_MIDDLE, false, -90);

    if (!hasSecondAxis()) return;
    const double step2 = niceStep(data_.y2Max, 5);
    const int decimals2 = decimalsFor(step2);
    // The level's own tick, in bold, takes the place of the ticks' labels
    // it would touch.
    const bool levelTick = data_.level && !data_.levelTick.empty();
    // Clamped just as in drawLevel, so that the tick meets the end of the dashed line.
    const double levelY = levelTick ? y2Of(std::clamp(*data_.level, 0.0, data_.y2Max)) : 0;
    for (double v = 0; v <= data_.y2Max + step2 / 2; v += step2) {
      line(right_, y2Of(v), right_ + 5, y2Of(v), textColour, 0.8);
      // Labels closer than 12 units are dropped, though their tick strokes stay. On a plot 370
      // high with y2Max 1, a level of 0.98 lies 7.4 units from the top and replaces its label; one
      // of 0.95 lies 18.5 away and leaves it.
      if (levelTick && std::abs(y2Of(v) - levelY) < tickSize + 1) continue;
      text(tickLabel(v, decimals2), right_ + 8, y2Of(v) + 4, tickSize, STATS_CHART_START);
    }
    if (levelTick) {
      line(right_, levelY, right_ + 5, levelY, levelColour, 1.4);
      text(data_.levelTick, right_ + 8, levelY + 4, tickSize, STATS_CHART_START, true);
    }
    text(data_.y2Label, canvasWidth - 14, (top_ + bottom_) / 2, labelSize, STATS_CHART_MIDDLE, false, 90);
  }

  // A light tint over the whole height of each run of highlighted x, so
  // that the region shows even where its bars are too low to see.
  void drawHighlightBackground() {
    for (std::size_t start = 0; start < data_.bars.size(); ++start) {
      if (!isHighlighted(start)) continue;
      // A run gets one box, since separate translucent boxes could show seams where they meet.
      // Setting `start` to `end` below lets the loop go on after the run.
      std::size_t end = start;
      while (end + 1 < data_.bars.size() && isHighlighted(end + 1)) ++end;
      const std::size_t first = scene_.pointCount();
      box(xOf(xAt(start) - 0.5), top_, xOf(xAt(end) + 0.5), bottom_);
      fillOf(scene_.shape(STATS_CHART_POLYGON, first), highlightTint);
      start = end;
    }
  }

  void drawBars() {
    // A plot 694 units wide holds up to 277 single bars (2.505 units each); from 278 on they are
    // merged.
    if (unitWidth() >= 2.5) {
      const double half = unitWidth() * 0.4;
      for (std::size_t i = 0; i < data_.bars.size(); ++i) {
        const double x = xOf(xAt(i));
        const std::size_t first = scene_.pointCount();
        box(x - half, yOf(data_.bars[i]), x + half, bottom_);
        // The box passed is the plot's full height rather than the bar's: it only has to enclose
        // the polygon, and the hatching is clipped to the points.
        styled(first, isHighlighted(i), x - half, top_, x + half, bottom_);
      }
      return;
    }
    // Too narrow for single bars: the bars of each run of one style merge
    // into one outline.
    std::size_t start = 0;
    while (start < data_.bars.size()) {
      std::size_t end = start;
      while (end + 1 < data_.bars.size() && isHighlighted(end + 1) == isHighlighted(start)) ++end;
      const double from = xOf(xAt(start) - 0.5);
      const double to = xOf(xAt(end) + 0.5);
      const std::size_t first = scene_.pointCount();
      // The outline climbs from the baseline, takes two points per bar at that bar's height, and
      // returns to the baseline, so a run of n bars has 2n + 2 points.
      scene_.point(from, bottom_);
      for (std::size_t i = start; i <= end; ++i) {
        scene_.point(xOf(xAt(i) - 0.5), yOf(data_.bars[i]));
        scene_.point(xOf(xAt(i) + 0.5), yOf(data_.bars[i]));
      }
      scene_.point(to, bottom_);
      styled(first, isHighlighted(start), from, top_, to, bottom_);
      start = end + 1;
    }
  }

  // The polygon of the points from `first` on, which lies within the given
  // box, filled and outlined in the style of normal or highlighted bars;
  // highlighted ones are hatched inside, between the fill and the outline.
  // A bar too low to show a fill (a fiftieth of a pixel) gets its outline
  // alone.
  void styled(std::size_t first, bool highlighted, double left, double top, double right, double bottom) {
    // Counted now, because the hatching adds points of its own behind the polygon's.
    const std::size_t count = scene_.pointCount() - first;
    // `highest` is the smallest y, as y grows downwards. Both start at the opposite edge of the
    // box, so the first point replaces them.
    double highest = bottom, lowest = top;
    for (std::size_t i = first; i < first + count; ++i) {
      highest = std::min(highest, scene_.points()[2 * i + 1]);
      lowest = std::max(lowest, scene_.points()[2 * i + 1]);
    }
    if (lowest - highest >= 0.01) {
      fillOf(scene_.shape(STATS_CHART_POLYGON, first), highlighted ? highlightFill : barFill);
      if (highlighted) {
        const std::size_t lines = scene_.pointCount();
        // The lines rise to the right at 45 degrees, 5 units apart. They start one box height left
        // of the box so that its upper left corner is covered too: for a bar from 100 to 120 and a
        // height of 370, the first runs from x = -270 to x = 100 at the top.
        for (double x = left - (bottom - top); x < right; x += 5) {
          scene_.point(x, bottom);
          scene_.point(x + (bottom - top), top);
        }
        StatsChartItem& hatch = scene_.shape(STATS_CHART_SEGMENTS, lines);
        strokeOf(hatch, hatchColour, 0.8);
        hatch.clipFirst = first;
        hatch.clipCount = count;
      }
    }
    // The outline of the same points.
    StatsChartItem& edge = scene_.shape(STATS_CHART_POLYGON, first);
    // shape() counted up to the last point, which includes the hatching's; without this the
    // outline would run through those as well.
    edge.count = count;
    strokeOf(edge, highlighted ? highlightEdge : barEdge, 0.7);
  }

  // Each step gives two points a full unit apart, and the polyline joins neighbours with vertical
  // strokes. Steps beyond the last bar are left out, and the clamp keeps a sum rounded just above
  // y2Max inside the plot.
  void drawSteps() {
    const std::size_t first = scene_.pointCount();
    for (std::size_t i = 0; i < data_.steps.size() && i < data_.bars.size(); ++i) {
      const double y = y2Of(std::clamp(data_.steps[i], 0.0, data_.y2Max));
      scene_.point(xOf(xAt(i) - 0.5), y);
      scene_.point(xOf(xAt(i) + 0.5), y);
    }
    strokeOf(scene_.shape(STATS_CHART_POLYLINE, first), stepColour, 2.0);
  }

  void circle(double x, double y, double radius) {
    const std::size_t first = scene_.pointCount();
    scene_.point(x, y);
    StatsChartItem& item = scene_.shape(STATS_CHART_CIRCLE, first);
    item.radius = radius;
    fillOf(item, white);
    strokeOf(item, pointColour, 1.4);
  }

  // The connecting line goes first so that the white circles cover it. Circles are left out below
  // 5 units per bar; above that the radius is 0.3 of a unit, 1.5 at the least and capped at 3.5,
  // so neighbours stay apart.
  void drawPoints() {
    const std::size_t shown = std::min(data_.points.size(), data_.bars.size());
    const std::size_t first = scene_.pointCount();
    for (std::size_t i = 0; i < shown; ++i) scene_.point(xOf(xAt(i)), yOf(data_.points[i]));
    strokeOf(scene_.shape(STATS_CHART_POLYLINE, first), pointColour, 1.0);
    if (unitWidth() < 5) return;
    const double radius = std::min(3.5, unitWidth() * 0.3);
    for (std::size_t i = 0; i < shown; ++i) circle(xOf(xAt(i)), yOf(data_.points[i]), radius);
  }

  void drawMarker() {
    // The marker is an x value, not an index, and may lie between bars: 4.5 is the border between
    // the bars at 4 and 5.
    const double x = xOf(*data_.marker);
    dashedLine(markerStyle, x, top_, x, bottom_);
  }

  void drawLevel() {
    const double y = y2Of(std::clamp(*data_.level, 0.0, data_.y2Max));
    dashedLine(levelStyle, left_, y, right_, y);
  }

  // One row of legend entries below the x axis label, centred.
  void drawLegend() {
    struct Entry {
      // Selects the case in drawSwatch: 0 normal bars, 1 highlighted bars, 2 steps, 3 points, 4
      // marker, 5 level. Keep both lists in step.
      int kind;
      std::string text;
    };
    std::vector<Entry> entries;
    if (!data_.barLegend.empty()) entries.push_back({0, data_.barLegend});
    if (!data_.highlightLegend.empty() &&
        std::find(data_.highlighted.begin(), data_.highlighted.end(), true) != data_.highlighted.end())
      entries.push_back({1, data_.highlightLegend});
    if (!data_.stepLegend.empty() && !data_.steps.empty()) entries.push_back({2, data_.stepLegend});
    if (!data_.pointLegend.empty() && !data_.points.empty()) entries.push_back({3, data_.pointLegend});
    if (!data_.markerLabel.empty() && data_.marker) entries.push_back({4, data_.markerLabel});
    if (!data_.levelLabel.empty() && data_.level && hasSecondAxis()) entries.push_back({5, data_.levelLabel});
    if (entries.empty()) return;

    constexpr double swatch = 22, gap = 6, spacing = 20;
    // Measures the text as text() will set it; "<=" and "≤" differ in width.
    const auto width = [](const std::string& s) { return textAdvance(germanTypography(s), legendSize, false); };
    double total = 0;
    for (const auto& e : entries) total += swatch + gap + width(e.text) + spacing;
    total -= spacing;
    // Texts 100 and 60 wide make 148 + 108 - 20 = 236, so the row starts at 282. A row wider than
    // 784 starts at 8, which keeps its beginning on the canvas.
    double x = std::max(8.0, (canvasWidth - total) / 2);
    const double y = canvasHeight - 16;
    for (const auto& e : entries) {
      drawSwatch(e.kind, x, y - 4, swatch);
      text(e.text, x + swatch + gap, y, legendSize, STATS_CHART_START);
      x += swatch + gap + width(e.text) + spacing;
    }
  }

  void drawSwatch(int kind, double x, double yMid, double size) {
    std::size_t first = scene_.pointCount();
    switch (kind) {
      case 0:
      case 1:
        box(x, yMid - 6, x + size, yMid + 6);
        // Drawn by the same method as the bars, so a change of fill, hatching or outline shows in
        // the legend too.
        styled(first, kind == 1, x, yMid - 6, x + size, yMid + 6);
        break;
      case 2:
        scene_.point(x, yMid + 4);
        scene_.point(x + size / 2, yMid + 4);
        scene_.point(x + size / 2, yMid - 4);
        scene_.point(x + size, yMid - 4);
        strokeOf(scene_.shape(STATS_CHART_POLYLINE, first), stepColour, 2.0);
        break;
      case 3:
        line(x, yMid, x + size, yMid, pointColour, 1.0);
        circle(x + size / 2, yMid, 3.5);
        break;
      case 4:
        dashedLine(markerStyle, x + size / 2, yMid - 7, x + size / 2, yMid + 7);
        break;
      default:
        dashedLine(levelStyle, x, yMid, x + size, yMid);
    }
  }

  const ChartData& data_;
  Scene scene_;
  AxisScale scale_{1, 0.2};
  double top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

}  // namespace

Scene layOutChart(const ChartData& data) { return Layout(data).build(); }

}  // namespace chart
