// The SVG back end: a scene as SVG text, its labels real <text> elements
// that an editor can change, with no drawing library.
#include "common/chart/chart_svg.h"

#include <cmath>
#include <cstdio>

namespace chart {
namespace {

// Builds the document in out_ by appending, one element per scene item in the scene's order, since
// in SVG later elements cover earlier ones. write() moves the text out at the end, so a writer
// serves for one document.
class SvgWriter {
 public:
  explicit SvgWriter(const StatsChartScene& scene) : scene_(scene) {}

  std::string write() {
    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    number(scene_.width);
    out_ += "pt\" height=\"";
    number(scene_.height);
    out_ += "pt\" viewBox=\"0 0 ";
    number(scene_.width);
    out_ += ' ';
    number(scene_.height);
    // xml:space keeps runs of spaces inside the labels, which SVG would otherwise collapse.
    out_ += "\" xml:space=\"preserve\">\n<g font-family=\"";
    out_ += scene_.fontFamily;
    out_ += ", Verdana, sans-serif\">\n";
    for (std::size_t i = 0; i < scene_.itemCount; ++i) item(scene_.items[i]);
    out_ += "</g>\n</svg>\n";
    return std::move(out_);
  }

 private:
  // A coordinate to two decimals, without trailing zeros.
  void number(double v) {
    char buffer[32];
    // There are always two decimals, so stripping zeros stops at the point at the latest: 12.50
    // gives 12.5 and 100.00 gives 100, not 1. A tiny negative value comes out as -0.00, is
    // stripped to -0 and then made 0.
    int length = std::snprintf(buffer, sizeof buffer, "%.2f", v);
    while (length > 0 && buffer[length - 1] == '0') --length;
    if (length > 0 && buffer[length - 1] == '.') --length;
    if (length == 2 && buffer[0] == '-' && buffer[1] == '0') {
      buffer[0] = '0';
      length = 1;
    }
    out_.append(buffer, static_cast<std::size_t>(length));
  }

  // Channels are held to 0..1 and rounded to a byte: 0.5 gives 127.5, so 128, written 80.
  // Transparency cannot go into the six digits, so it gets an attribute of its own, such as
  // fill-opacity, and only when below 1.
  void colour(const char* attribute, const StatsChartColour& c) {
    char buffer[16];
    const auto byte = [](double v) { return static_cast<int>(std::lround(std::fmin(1, std::fmax(0, v)) * 255)); };
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    out_ += ' ';
    out_ += attribute;
    out_ += "=\"";
    out_ += buffer;
    out_ += '"';
    if (c.a < 1) {
      out_ += ' ';
      out_ += attribute;
      out_ += "-opacity=\"";
      number(c.a);
      out_ += '"';
    }
  }

  // `first` and `count` are in points, and each point takes two numbers of the array, hence the
  // doubled index. Four points give M L L L as a polyline but M L M L as segments, two separate
  // lines.
  void pathData(std::size_t first, std::size_t count, StatsChartKind kind) {
    for (std::size_t i = 0; i < count; ++i) {
      out_ += i == 0 || (kind == STATS_CHART_SEGMENTS && i % 2 == 0) ? 'M' : 'L';
      number(scene_.points[2 * (first + i)]);
      out_ += ' ';
      number(scene_.points[2 * (first + i) + 1]);
    }
    if (kind == STATS_CHART_POLYGON) out_ += 'Z';
  }

  void item(const StatsChartItem& item) {
    if (item.kind == STATS_CHART_TEXT) return text(item);
    std::string clip;
    if (item.clipCount > 0) {
      // The number grows through the whole document, so each clip path has its own id: c1, c2 and
      // so on. An empty `clip` further down means the shape is not clipped.
      clip = "c" + std::to_string(++clips_);
      out_ += "<clipPath id=\"" + clip + "\"><path d=\"";
      pathData(item.clipFirst, item.clipCount, STATS_CHART_POLYGON);
      out_ += "\"/></clipPath>\n";
    }
    if (item.kind == STATS_CHART_CIRCLE) {
      out_ += "<circle cx=\"";
      number(scene_.points[2 * item.first]);
      out_ += "\" cy=\"";
      number(scene_.points[2 * item.first + 1]);
      out_ += "\" r=\"";
      number(item.radius);
      out_ += '"';
    } else {
      out_ += "<path d=\"";
      pathData(item.first, item.count, static_cast<StatsChartKind>(item.kind));
      out_ += '"';
    }
    // SVG fills a shape black when nothing is said, so an unfilled one has to say none. A missing
    // stroke needs no such word, as none is its default.
    if (item.filled)
      colour("fill", item.fill);
    else
      out_ += " fill=\"none\"";
    if (item.strokeWidth > 0) {
      colour("stroke", item.stroke);
      out_ += " stroke-width=\"";
      number(item.strokeWidth);
      out_ += '"';
      if (item.dashCount > 0) {
        out_ += " stroke-dasharray=\"";
        for (int i = 0; i < item.dashCount; ++i) {
          if (i > 0) out_ += ' ';
          number(item.dashes[i]);
        }
        out_ += '"';
      }
    }
    if (!clip.empty()) out_ += " clip-path=\"url(#" + clip + ")\"";
    out_ += "/>\n";
  }

  // The start anchor is SVG's default and is not written. The rotation names (x, y) as its centre,
  // since it would otherwise turn the text about the canvas origin.
  void text(const StatsChartItem& item) {
    out_ += "<text x=\"";
    number(item.x);
    out_ += "\" y=\"";
    number(item.y);
    out_ += "\" font-size=\"";
    number(item.size);
    out_ += '"';
    if (item.bold) out_ += " font-weight=\"bold\"";
    if (item.anchor == STATS_CHART_MIDDLE) out_ += " text-anchor=\"middle\"";
    if (item.anchor == STATS_CHART_END) out_ += " text-anchor=\"end\"";
    if (item.angle != 0) {
      out_ += " transform=\"rotate(";
      number(item.angle);
      out_ += ' ';
      number(item.x);
      out_ += ' ';
      number(item.y);
      out_ += ")\"";
    }
    colour("fill", item.fill);
    out_ += '>';
    for (std::size_t i = 0; i < item.textLength; ++i) {
      const char c = scene_.text[item.textFirst + i];
      // Working byte by byte is enough: in UTF-8 the bytes of a longer character are all 0x80 or
      // above and never equal one of these three.
      switch (c) {
        case '<':
          out_ += "&lt;";
          break;
        case '>':
          out_ += "&gt;";
          break;
        case '&':
          out_ += "&amp;";
          break;
        default:
          out_ += c;
      }
    }
    out_ += "</text>\n";
  }

  // The structure is copied but its arrays are not, so the items, points and text it points to
  // must outlive the writer.
  const StatsChartScene scene_;
  std::string out_;
  int clips_ = 0;
};

}  // namespace

std::string svgText(const Scene& scene) { return SvgWriter(scene.view()).write(); }

}  // namespace chart
