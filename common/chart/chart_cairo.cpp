// The drawn chart: one drawing routine on a Cairo context of 800 x 500
// units, written as SVG or PDF (in points) or as PNG (at twice the size).
// Built as a module of its own that the programs load only when they draw
// a chart, so that a run without one does not load the drawing library.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "common/chart/chart.h"
#include "common/chart/chart_axis.h"

namespace chart {
namespace {

constexpr double canvasWidth = pngWidth / 2.0;
constexpr double canvasHeight = pngHeight / 2.0;
constexpr const char* fontFamily = "DejaVu Sans";

struct Colour {
  double r, g, b;
};

// Okabe-Ito colours, told apart by colour-blind readers; the bars' two styles
// also differ in grey level and the highlighted one carries hatching, so a
// black-and-white print keeps them apart.
constexpr Colour barFill{0.337, 0.706, 0.914};      // sky blue, light
constexpr Colour barEdge{0.0, 0.447, 0.698};        // blue
constexpr Colour highlightFill{0.835, 0.369, 0.0};  // vermillion, dark
constexpr Colour highlightEdge{0.45, 0.2, 0.0};     //
constexpr Colour stepColour{0.0, 0.0, 0.0};         // black, solid
constexpr Colour pointColour{0.8, 0.475, 0.655};    // reddish purple, white-filled circles
constexpr Colour markerColour{0.0, 0.62, 0.451};    // bluish green, dashed
constexpr Colour levelColour{0.35, 0.35, 0.35};     // dark grey, long dashes
constexpr Colour gridColour{0.88, 0.88, 0.88};
constexpr Colour textColour{0.1, 0.1, 0.1};

void setColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// The two dashed lines: the marker on the x axis and the level on the
// second axis, told apart by their dash patterns in black and white too.
struct DashStyle {
  Colour colour;
  double width;
  const double* dashes;
  int count;
};
constexpr double markerDashes[] = {6, 4};
constexpr double levelDashes[] = {12, 4, 2, 4};
constexpr DashStyle markerStyle{markerColour, 1.6, markerDashes, 2};
constexpr DashStyle levelStyle{levelColour, 1.4, levelDashes, 4};

void dashedLine(cairo_t* cr, const DashStyle& style, double x0, double y0, double x1, double y1) {
  setColour(cr, style.colour);
  cairo_set_line_width(cr, style.width);
  cairo_set_dash(cr, style.dashes, style.count, 0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);
}

void setFont(cairo_t* cr, double size, bool bold = false) {
  cairo_select_font_face(cr, fontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

enum class Anchor { left, centre, right };

void drawText(cairo_t* cr, const std::string& text, double x, double y, Anchor anchor) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  double start = x;
  if (anchor == Anchor::centre) start = x - extents.x_advance / 2;
  if (anchor == Anchor::right) start = x - extents.x_advance;
  cairo_move_to(cr, start, y);
  cairo_show_text(cr, text.c_str());
}

double textWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Diagonal hatching inside the current path, which it consumes.
void hatchPath(cairo_t* cr, double left, double top, double right, double bottom) {
  cairo_save(cr);
  cairo_clip(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_set_line_width(cr, 0.8);
  for (double x = left - (bottom - top); x < right; x += 5) {
    cairo_move_to(cr, x, bottom);
    cairo_line_to(cr, x + (bottom - top), top);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

class Drawing {
 public:
  Drawing(cairo_t* cr, const ChartData& data) : cr_(cr), data_(data) {}

  void draw() {
    setColour(cr_, {1, 1, 1});
    cairo_paint(cr_);
    layOut();
    drawHighlightBackground();
    drawGridAndAxes();
    drawBars();
    if (!data_.steps.empty()) drawSteps();
    if (!data_.points.empty()) drawPoints();
    if (data_.marker) drawMarker();
    if (data_.level && hasSecondAxis()) drawLevel();
    drawLegend();
  }

 private:
  bool hasSecondAxis() const { return !data_.steps.empty(); }
  double count() const { return static_cast<double>(data_.bars.size()); }
  bool isHighlighted(std::size_t i) const { return i < data_.highlighted.size() && data_.highlighted[i]; }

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
    const double from = static_cast<double>(data_.firstX) - 0.5;
    return left_ + (x - from) / std::max(count(), 1.0) * (right_ - left_);
  }
  double yOf(double v) const { return bottom_ - v / scale_.top * (bottom_ - top_); }
  double y2Of(double v) const { return bottom_ - v / data_.y2Max * (bottom_ - top_); }
  double unitWidth() const { return (right_ - left_) / std::max(count(), 1.0); }

  void drawGridAndAxes() {
    setColour(cr_, textColour);
    setFont(cr_, 19, true);
    drawText(cr_, data_.title, canvasWidth / 2, 28, Anchor::centre);
    setFont(cr_, 12.5);
    double y = 28 + 19;
    for (const auto& line : data_.subtitle) {
      drawText(cr_, line, canvasWidth / 2, y, Anchor::centre);
      y += 17;
    }

    const int decimals = decimalsFor(scale_.step);
    setFont(cr_, 11);
    cairo_set_line_width(cr_, 0.6);
    for (double v = 0; v <= scale_.top + scale_.step / 2; v += scale_.step) {
      setColour(cr_, gridColour);
      cairo_move_to(cr_, left_, yOf(v));
      cairo_line_to(cr_, right_, yOf(v));
      cairo_stroke(cr_);
      setColour(cr_, textColour);
      drawText(cr_, tickLabel(v, decimals), left_ - 6, yOf(v) + 4, Anchor::right);
    }

    // x ticks at whole numbers of a nice step.
    const double xStep = std::max(1.0, std::round(niceStep(count(), 10)));
    const double firstTick = std::ceil(static_cast<double>(data_.firstX) / xStep) * xStep;
    setColour(cr_, textColour);
    for (double x = firstTick; x <= static_cast<double>(data_.lastX()); x += xStep) {
      cairo_move_to(cr_, xOf(x), bottom_);
      cairo_line_to(cr_, xOf(x), bottom_ + 5);
      cairo_stroke(cr_);
      drawText(cr_, tickLabel(x, 0), xOf(x), bottom_ + 18, Anchor::centre);
    }

    cairo_set_line_width(cr_, 1.2);
    cairo_move_to(cr_, left_, top_);
    cairo_line_to(cr_, left_, bottom_);
    cairo_line_to(cr_, right_, bottom_);
    if (hasSecondAxis()) cairo_line_to(cr_, right_, top_);
    cairo_stroke(cr_);

    setFont(cr_, 12.5);
    drawText(cr_, data_.xLabel, (left_ + right_) / 2, bottom_ + 36, Anchor::centre);
    cairo_save(cr_);
    cairo_translate(cr_, 22, (top_ + bottom_) / 2);
    cairo_rotate(cr_, -M_PI / 2);
    drawText(cr_, data_.yLabel, 0, 0, Anchor::centre);
    cairo_restore(cr_);

    if (!hasSecondAxis()) return;
    setFont(cr_, 11);
    const double step2 = niceStep(data_.y2Max, 5);
    const int decimals2 = decimalsFor(step2);
    cairo_set_line_width(cr_, 0.8);
    for (double v = 0; v <= data_.y2Max + step2 / 2; v += step2) {
      cairo_move_to(cr_, right_, y2Of(v));
      cairo_line_to(cr_, right_ + 5, y2Of(v));
      cairo_stroke(cr_);
      drawText(cr_, tickLabel(v, decimals2), right_ + 8, y2Of(v) + 4, Anchor::left);
    }
    setFont(cr_, 12.5);
    cairo_save(cr_);
    cairo_translate(cr_, canvasWidth - 14, (top_ + bottom_) / 2);
    cairo_rotate(cr_, M_PI / 2);
    drawText(cr_, data_.y2Label, 0, 0, Anchor::centre);
    cairo_restore(cr_);
  }

  // A light tint over the whole height of the highlighted x, so that the
  // region shows even where its bars are too low to see.
  void drawHighlightBackground() {
    cairo_set_source_rgba(cr_, highlightFill.r, highlightFill.g, highlightFill.b, 0.14);
    for (std::size_t i = 0; i < data_.bars.size(); ++i) {
      if (!isHighlighted(i)) continue;
      const double x = static_cast<double>(data_.firstX) + static_cast<double>(i);
      cairo_rectangle(cr_, xOf(x - 0.5), top_, xOf(x + 0.5) - xOf(x - 0.5), bottom_ - top_);
    }
    cairo_fill(cr_);
  }

  void drawBars() {
    if (unitWidth() >= 2.5) {
      const double half = unitWidth() * 0.4;
      for (std::size_t i = 0; i < data_.bars.size(); ++i) {
        const double x = xOf(static_cast<double>(data_.firstX) + static_cast<double>(i));
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x - half, yOf(data_.bars[i]), 2 * half, bottom_ - yOf(data_.bars[i]));
        styleFill(isHighlighted(i), x - half, top_, x + half, bottom_);
      }
      return;
    }
    // Too narrow for single bars: the bars of each run of one style merge
    // into one outline.
    std::size_t start = 0;
    while (start < data_.bars.size()) {
      std::size_t end = start;
      while (end + 1 < data_.bars.size() && isHighlighted(end + 1) == isHighlighted(start)) ++end;
      const double from = xOf(static_cast<double>(data_.firstX + static_cast<long>(start)) - 0.5);
      const double to = xOf(static_cast<double>(data_.firstX + static_cast<long>(end)) + 0.5);
      cairo_new_path(cr_);
      cairo_move_to(cr_, from, bottom_);
      for (std::size_t i = start; i <= end; ++i) {
        const double x = static_cast<double>(data_.firstX) + static_cast<double>(i);
        cairo_line_to(cr_, xOf(x - 0.5), yOf(data_.bars[i]));
        cairo_line_to(cr_, xOf(x + 0.5), yOf(data_.bars[i]));
      }
      cairo_line_to(cr_, to, bottom_);
      cairo_close_path(cr_);
      styleFill(isHighlighted(start), from, top_, to, bottom_);
      start = end + 1;
    }
  }

  // Fills and outlines the current path, which lies within the given box, in
  // the style of normal or highlighted bars.
  void styleFill(bool highlighted, double left, double top, double right, double bottom) {
    setColour(cr_, highlighted ? highlightFill : barFill);
    cairo_fill_preserve(cr_);
    if (highlighted) {
      cairo_path_t* path = cairo_copy_path(cr_);
      hatchPath(cr_, left, top, right, bottom);
      cairo_new_path(cr_);
      cairo_append_path(cr_, path);
      cairo_path_destroy(path);
    }
    setColour(cr_, highlighted ? highlightEdge : barEdge);
    cairo_set_line_width(cr_, 0.7);
    cairo_stroke(cr_);
  }

  void drawSteps() {
    setColour(cr_, stepColour);
    cairo_set_line_width(cr_, 2.0);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    for (std::size_t i = 0; i < data_.steps.size() && i < data_.bars.size(); ++i) {
      const double x = static_cast<double>(data_.firstX) + static_cast<double>(i);
      const double y = y2Of(std::clamp(data_.steps[i], 0.0, data_.y2Max));
      if (i == 0)
        cairo_move_to(cr_, xOf(x - 0.5), y);
      else
        cairo_line_to(cr_, xOf(x - 0.5), y);
      cairo_line_to(cr_, xOf(x + 0.5), y);
    }
    cairo_stroke(cr_);
  }

  void drawPoints() {
    setColour(cr_, pointColour);
    cairo_set_line_width(cr_, 1.0);
    for (std::size_t i = 0; i < data_.points.size() && i < data_.bars.size(); ++i) {
      const double x = xOf(static_cast<double>(data_.firstX) + static_cast<double>(i));
      if (i == 0)
        cairo_move_to(cr_, x, yOf(data_.points[i]));
      else
        cairo_line_to(cr_, x, yOf(data_.points[i]));
    }
    cairo_stroke(cr_);
    if (unitWidth() < 5) return;
    const double radius = std::min(3.5, unitWidth() * 0.3);
    for (std::size_t i = 0; i < data_.points.size() && i < data_.bars.size(); ++i) {
      const double x = xOf(static_cast<double>(data_.firstX) + static_cast<double>(i));
      cairo_new_sub_path(cr_);
      cairo_arc(cr_, x, yOf(data_.points[i]), radius, 0, 2 * M_PI);
      setColour(cr_, {1, 1, 1});
      cairo_fill_preserve(cr_);
      setColour(cr_, pointColour);
      cairo_set_line_width(cr_, 1.4);
      cairo_stroke(cr_);
    }
  }

  void drawMarker() {
    const double x = xOf(*data_.marker);
    dashedLine(cr_, markerStyle, x, top_, x, bottom_);
  }

  void drawLevel() {
    const double y = y2Of(std::clamp(*data_.level, 0.0, data_.y2Max));
    dashedLine(cr_, levelStyle, left_, y, right_, y);
  }

  // One row of legend entries below the x axis label, centred.
  void drawLegend() {
    struct Entry {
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

    setFont(cr_, 11.5);
    constexpr double swatch = 22, gap = 6, spacing = 20;
    double total = 0;
    for (const auto& e : entries) total += swatch + gap + textWidth(cr_, e.text) + spacing;
    total -= spacing;
    double x = std::max(8.0, (canvasWidth - total) / 2);
    const double y = canvasHeight - 16;
    for (const auto& e : entries) {
      drawSwatch(e.kind, x, y - 4, swatch);
      setColour(cr_, textColour);
      drawText(cr_, e.text, x + swatch + gap, y, Anchor::left);
      x += swatch + gap + textWidth(cr_, e.text) + spacing;
    }
  }

  void drawSwatch(int kind, double x, double yMid, double size) {
    switch (kind) {
      case 0:
      case 1:
        cairo_new_path(cr_);
        cairo_rectangle(cr_, x, yMid - 6, size, 12);
        styleFill(kind == 1, x, yMid - 6, x + size, yMid + 6);
        break;
      case 2:
        setColour(cr_, stepColour);
        cairo_set_line_width(cr_, 2.0);
        cairo_move_to(cr_, x, yMid + 4);
        cairo_line_to(cr_, x + size / 2, yMid + 4);
        cairo_line_to(cr_, x + size / 2, yMid - 4);
        cairo_line_to(cr_, x + size, yMid - 4);
        cairo_stroke(cr_);
        break;
      case 3:
        setColour(cr_, pointColour);
        cairo_set_line_width(cr_, 1.0);
        cairo_move_to(cr_, x, yMid);
        cairo_line_to(cr_, x + size, yMid);
        cairo_stroke(cr_);
        cairo_arc(cr_, x + size / 2, yMid, 3.5, 0, 2 * M_PI);
        setColour(cr_, {1, 1, 1});
        cairo_fill_preserve(cr_);
        setColour(cr_, pointColour);
        cairo_set_line_width(cr_, 1.4);
        cairo_stroke(cr_);
        break;
      case 4:
        dashedLine(cr_, markerStyle, x + size / 2, yMid - 7, x + size / 2, yMid + 7);
        break;
      default:
        dashedLine(cr_, levelStyle, x, yMid, x + size, yMid);
    }
  }

  cairo_t* cr_;
  const ChartData& data_;
  AxisScale scale_{1, 0.2};
  double top_ = 0, bottom_ = 0, left_ = 0, right_ = 0;
};

// The file being written: a descriptor and the first error met.
struct Sink {
  int fd = -1;
  int error = 0;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  while (length > 0) {
    const ssize_t written = ::write(sink->fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      sink->error = errno;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += written;
    length -= static_cast<unsigned int>(written);
  }
  return CAIRO_STATUS_SUCCESS;
}

// Draws into `sink`; false when the drawing library failed.
bool render(const ChartData& data, ChartFormat format, Sink& sink) {
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case ChartFormat::svg:
      surface = cairo_svg_surface_create_for_stream(writeToSink, &sink, canvasWidth, canvasHeight);
      break;
    case ChartFormat::pdf:
      surface = cairo_pdf_surface_create_for_stream(writeToSink, &sink, canvasWidth, canvasHeight);
      break;
    case ChartFormat::png:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pngWidth, pngHeight);
      break;
  }
  cairo_t* cr = cairo_create(surface);
  if (format == ChartFormat::png) cairo_scale(cr, 2, 2);
  Drawing(cr, data).draw();
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  if (format == ChartFormat::png) {
    ok = ok && cairo_surface_write_to_png_stream(surface, writeToSink, &sink) == CAIRO_STATUS_SUCCESS;
  } else {
    cairo_surface_finish(surface);
  }
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok && sink.error == 0;
}

}  // namespace

int drawChartFile(const ChartData& data, const std::string& path, ChartFormat format) {
  std::string temporary = path + ".XXXXXX";
  Sink sink;
  sink.fd = ::mkstemp(temporary.data());
  if (sink.fd < 0) return errno;
  // mkstemp makes the file private; give it the mode a new file gets.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(sink.fd, 0666 & ~mask);

  bool drawn = false;
  try {
    drawn = render(data, format, sink);
  } catch (const std::bad_alloc&) {
    sink.error = ENOMEM;  // the temporary file is removed below
  }
  int error = drawn ? 0 : (sink.error != 0 ? sink.error : EIO);
  if (::close(sink.fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace chart

// The entry point of the module, found by name when the programs load it
// (chart_module.cpp). The module and the program each carry their own C++
// runtime, so no exception may leave it: a failed allocation is an error
// number like any other failure.
extern "C" int statsDrawChartFile(const chart::ChartData& data, const std::string& path,
                                  chart::ChartFormat format) noexcept {
  try {
    return chart::drawChartFile(data, path, format);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}
