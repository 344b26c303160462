// The chart's two back ends draw the same chart: the SVG text written
// without a drawing library (the native SVG files and the web edition) and
// Cairo (PDF and PNG, here its SVG surface so that both can be read back)
// show the same shapes in the same colours at the same places, and the same
// texts starting at the same points. The widths the layout measures its
// texts with are the font's.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/chart/chart_layout.h"
#include "common/chart/chart_render.h"
#include "common/chart/chart_svg.h"

namespace {

// One painted thing: a fill or an outline with its colour (0..255) and the
// box around its points, or a text with its first character's place.
struct Mark {
  enum Kind { fill, stroke, text } kind;
  int r = 0, g = 0, b = 0;
  double left = 0, top = 0, right = 0, bottom = 0;  // for text: the start point twice
  std::size_t characters = 0;
  bool curved = false;
};

std::string attribute(const std::string& element, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const auto at = element.find(key);
  if (at == std::string::npos) return {};
  const auto start = at + key.size();
  return element.substr(start, element.find('"', start) - start);
}

// A value of a style="a:b;c:d" list.
std::string styleValue(const std::string& style, const std::string& name) {
  const std::string key = name + ":";
  std::size_t at = 0;
  while ((at = style.find(key, at)) != std::string::npos) {
    if (at == 0 || style[at - 1] == ';') {
      const auto start = at + key.size();
      return style.substr(start, style.find(';', start) - start);
    }
    at += key.size();
  }
  return {};
}

// "#rrggbb" or "rgb(33.7%,70.6%,91.4%)"; false for "none" or nothing.
bool colourOf(const std::string& text, Mark& mark) {
  if (text.size() == 7 && text[0] == '#') {
    const long v = std::strtol(text.c_str() + 1, nullptr, 16);
    mark.r = static_cast<int>(v >> 16);
    mark.g = static_cast<int>((v >> 8) & 0xFF);
    mark.b = static_cast<int>(v & 0xFF);
    return true;
  }
  if (text.rfind("rgb(", 0) != 0) return false;
  const char* p = text.c_str() + 4;
  int* parts[] = {&mark.r, &mark.g, &mark.b};
  for (int* part : parts) {
    char* end = nullptr;
    *part = static_cast<int>(std::lround(std::strtod(p, &end) * 2.55));
    p = end + 2;  // past "%,"
  }
  return true;
}

// The box around a path's end points (a curve's control points left out),
// shifted by a translation.
void boxOf(const std::string& d, Mark& mark, double dx = 0, double dy = 0) {
  std::vector<double> numbers;
  std::vector<char> commands;
  const char* p = d.c_str();
  char command = 0;
  int index = 0;
  mark.left = mark.top = 1e9;
  mark.right = mark.bottom = -1e9;
  double x = 0;
  while (*p) {
    if (std::isalpha(static_cast<unsigned char>(*p))) {
      command = *p++;
      index = 0;
      if (command == 'C') mark.curved = true;
      continue;
    }
    if (*p == ' ' || *p == ',') {
      ++p;
      continue;
    }
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    p = end;
    const int perPoint = command == 'C' ? 6 : 2;
    const int place = index++ % perPoint;
    if (place == perPoint - 2) x = v + dx;
    if (place == perPoint - 1) {
      mark.left = std::min(mark.left, x);
      mark.right = std::max(mark.right, x);
      mark.top = std::min(mark.top, v + dy);
      mark.bottom = std::max(mark.bottom, v + dy);
    }
  }
}

std::size_t codePoints(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

std::string unescaped(std::string text) {
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    for (std::size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
  }
  return text;
}

// The SVG text back end's file: paths, circles and texts; what a clip path
// holds is no mark of its own.
std::vector<Mark> marksOfText(const std::string& svg) {
  std::vector<Mark> marks;
  std::size_t at = 0;
  while ((at = svg.find('<', at)) != std::string::npos) {
    const auto close = svg.find('>', at);
    const std::string element = svg.substr(at, close - at + 1);
    if (element.rfind("<clipPath", 0) == 0) {
      at = svg.find("</clipPath>", at);
      continue;
    }
    if (element.rfind("<path", 0) == 0 || element.rfind("<circle", 0) == 0) {
      Mark shape{};
      if (element[1] == 'p') {
        boxOf(attribute(element, "d"), shape);
      } else {
        const double cx = std::stod(attribute(element, "cx")), cy = std::stod(attribute(element, "cy"));
        const double r = std::stod(attribute(element, "r"));
        shape.left = cx - r, shape.right = cx + r, shape.top = cy - r, shape.bottom = cy + r;
        shape.curved = true;
      }
      Mark fill = shape, stroke = shape;
      fill.kind = Mark::fill;
      stroke.kind = Mark::stroke;
      if (colourOf(attribute(element, "fill"), fill)) marks.push_back(fill);
      if (colourOf(attribute(element, "stroke"), stroke)) marks.push_back(stroke);
    } else if (element.rfind("<text", 0) == 0) {
      const auto end = svg.find("</text>", close);
      const std::string content = unescaped(svg.substr(close + 1, end - close - 1));
      Mark text{};
      text.kind = Mark::text;
      colourOf(attribute(element, "fill"), text);
      const double size = std::stod(attribute(element, "font-size"));
      const double width = chart::textAdvance(content, size, attribute(element, "font-weight") == "bold");
      const std::string anchor = attribute(element, "text-anchor");
      const double back = anchor == "middle" ? width / 2 : anchor == "end" ? width : 0;
      double angle = 0;
      const std::string transform = attribute(element, "transform");
      if (!transform.empty()) angle = std::stod(transform.substr(7)) * M_PI / 180;
      text.left = text.right = std::stod(attribute(element, "x")) - back * std::cos(angle);
      text.top = text.bottom = std::stod(attribute(element, "y")) - back * std::sin(angle);
      text.characters = codePoints(content);
      marks.push_back(text);
    }
    at = close;
  }
  return marks;
}

// Cairo's SVG: paths and rectangles with their style, texts as groups of
// glyphs placed one by one; the glyph outlines and clip paths are no marks.
std::vector<Mark> marksOfCairo(const std::string& svg) {
  std::vector<Mark> marks;
  std::size_t at = svg.find("</defs>");
  at = at == std::string::npos ? 0 : at;
  while ((at = svg.find('<', at)) != std::string::npos) {
    const auto close = svg.find('>', at);
    const std::string element = svg.substr(at, close - at + 1);
    if (element.rfind("<clipPath", 0) == 0) {
      at = svg.find("</clipPath>", at);
      continue;
    }
    const std::string style = attribute(element, "style");
    if (element.rfind("<path", 0) == 0 || element.rfind("<rect", 0) == 0) {
      Mark shape{};
      if (element[1] == 'p') {
        boxOf(attribute(element, "d"), shape);
      } else {
        shape.left = std::stod(attribute(element, "x"));
        shape.top = std::stod(attribute(element, "y"));
        shape.right = shape.left + std::stod(attribute(element, "width"));
        shape.bottom = shape.top + std::stod(attribute(element, "height"));
      }
      Mark fill = shape, stroke = shape;
      fill.kind = Mark::fill;
      stroke.kind = Mark::stroke;
      if (colourOf(styleValue(style, "fill"), fill)) marks.push_back(fill);
      if (colourOf(styleValue(style, "stroke"), stroke)) marks.push_back(stroke);
    } else if (element.rfind("<g", 0) == 0 && svg.compare(close + 1, 7, "\n  <use") == 0) {
      Mark text{};
      text.kind = Mark::text;
      colourOf(styleValue(style, "fill"), text);
      const auto end = svg.find("</g>", close);
      for (std::size_t use = svg.find("<use", close); use < end; use = svg.find("<use", use + 1)) {
        const std::string glyph = svg.substr(use, svg.find('>', use) - use);
        if (text.characters++ == 0) {
          text.left = text.right = std::stod(attribute(glyph, "x"));
          text.top = text.bottom = std::stod(attribute(glyph, "y"));
        }
      }
      marks.push_back(text);
      at = end;
      continue;
    }
    at = close;
  }
  return marks;
}

std::string describe(const Mark& m) {
  const char* kinds[] = {"fill", "stroke", "text"};
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "%s rgb(%d,%d,%d) [%.2f %.2f %.2f %.2f] %zu", kinds[m.kind], m.r, m.g, m.b,
                m.left, m.top, m.right, m.bottom, m.characters);
  return buffer;
}

// Curves (the circles) are compared by their centre and width: a path's
// end points need not reach a circle's top and bottom.
bool same(const Mark& a, const Mark& b) {
  const bool sameKind = a.kind == b.kind && std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 &&
                        std::abs(a.b - b.b) <= 1 && a.characters == b.characters;
  if (!sameKind) return false;
  if (a.curved || b.curved)
    return std::abs((a.left + a.right) - (b.left + b.right)) / 2 <= 0.05 &&
           std::abs((a.top + a.bottom) - (b.top + b.bottom)) / 2 <= 0.05 &&
           std::abs((a.right - a.left) - (b.right - b.left)) <= 0.1;
  constexpr double tolerance = 0.05;
  return std::abs(a.left - b.left) <= tolerance && std::abs(a.top - b.top) <= tolerance &&
         std::abs(a.right - b.right) <= tolerance && std::abs(a.bottom - b.bottom) <= tolerance;
}

// Each mark of one back end is a mark of the other, one for one.
void expectSameMarks(const chart::ChartData& data, const char* name) {
  const chart::Scene scene = chart::layOutChart(data);
  std::string cairoSvg, reason;
  ASSERT_EQ(chart::renderChart(scene, chart::ChartFormat::svg, cairoSvg, reason), 0) << reason;
  const auto ours = marksOfText(chart::svgText(scene));
  auto theirs = marksOfCairo(cairoSvg);
  EXPECT_GT(ours.size(), 20u) << name;
  std::size_t unmatched = 0;
  for (const Mark& mark : ours) {
    const auto found = std::find_if(theirs.begin(), theirs.end(), [&](const Mark& m) { return same(mark, m); });
    if (found == theirs.end()) {
      if (++unmatched <= 10) ADD_FAILURE() << name << ": only in the SVG text: " << describe(mark);
    } else {
      theirs.erase(found);
    }
  }
  for (std::size_t i = 0; i < theirs.size() && i < 10; ++i)
    ADD_FAILURE() << name << ": only in Cairo's drawing: " << describe(theirs[i]);
}

chart::ChartData everyElement() {
  chart::ChartData data;
  data.title = "Binomialverteilung für n = 20 und p = 0.35";
  data.subtitle = {"Ho: p = 0.5    H1: p > 0.5", "„wahres“ p"};
  data.xLabel = "k (Anzahl der Erfolge)";
  data.yLabel = "B(n,p;k)";
  data.y2Label = "F(n,p;k)";
  data.barLegend = "B(n,p;k)";
  data.highlightLegend = "X >= 12";
  data.stepLegend = "F(n,p;k)";
  data.pointLegend = "Modell <n & p>";
  data.markerLabel = "n·p = 7";
  data.levelLabel = "Grenze 0.05";
  data.levelTick = "0.05";
  data.firstX = 0;
  double f = 0;
  for (int k = 0; k <= 20; ++k) {
    const double b = std::exp(std::lgamma(21.0) - std::lgamma(k + 1.0) - std::lgamma(21.0 - k) + k * std::log(0.35) +
                              (20 - k) * std::log(0.65));
    f += b;
    data.bars.push_back(b);
    data.steps.push_back(f);
    data.points.push_back(b * 1.1);
    data.highlighted.push_back(k >= 12);
  }
  data.marker = 7;
  data.level = 0.05;
  return data;
}

TEST(ChartBackEnds, DrawTheSameMarksAtTheSamePlaces) {
  expectSameMarks(everyElement(), "every element");
  // So many bars that they merge into outlines, a region in the middle.
  chart::ChartData wide = everyElement();
  wide.firstX = 500;
  wide.bars.assign(1200, 0.001);
  wide.steps.clear();
  wide.points.clear();
  wide.highlighted.assign(1200, false);
  wide.marker = 1100;
  for (int i = 300; i < 420; ++i) wide.highlighted[i] = true;
  for (int i = 0; i < 1200; ++i) wide.bars[i] = 0.001 * (1 + (i % 37));
  expectSameMarks(wide, "1200 bars");
}

// The advance widths the layout measures with are those the drawing
// library gives the font, for every character of the table and one
// outside it.
TEST(ChartBackEnds, TextWidthsAreTheFontsOwn) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
  cairo_t* cr = cairo_create(surface);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  const std::string samples[] = {
      "Binomialverteilung für n = 65534 und p = 0,5",
      "Stichproben: Mittelwert 124,97, Standardabweichung 7,93 √(n·p·q)",
      "P(X ≤ x) ≥ 0,05 „wahres“ p – ÄÖÜäöüß µ ±×÷",
      "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
  };
  for (bool bold : {false, true}) {
    cairo_select_font_face(cr, chart::chartFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.5);
    for (const auto& text : samples) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr, text.c_str(), &extents);
      EXPECT_NEAR(chart::textAdvance(text, 12.5, bold), extents.x_advance, 0.01) << text << (bold ? " bold" : "");
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
