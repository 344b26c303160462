// The Cairo back end, a module of its own (chart-cairo.so) that the
// programs load only when they draw a PDF or PNG chart, so that a run
// without one does not load the drawing library. It paints a scene laid out
// by the program (chart_scene.h): PDF in points, PNG at twice the size,
// and SVG in points, which the programs write as text themselves and the
// tests compare with this drawing.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cerrno>
#include <cmath>

#include "common/chart/chart_png.h"
#include "common/chart/chart_scene.h"

namespace {

// The file being written: the program's write function and the first error
// it returned.
struct Sink {
  StatsChartWrite write;
  void* closure;
  int error = 0;
};

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<Sink*>(closure);
  if (sink->error == 0) sink->error = sink->write(sink->closure, data, length);
  return sink->error == 0 ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void setColour(cairo_t* cr, const StatsChartColour& c) {
  if (c.a < 1)
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  else
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

void tracePath(cairo_t* cr, const StatsChartScene& scene, int kind, size_t first, size_t count, double radius) {
  const double* p = scene.points + 2 * first;
  cairo_new_path(cr);
  if (kind == STATS_CHART_CIRCLE) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, p[0], p[1], radius, 0, 2 * M_PI);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (i == 0 || (kind == STATS_CHART_SEGMENTS && i % 2 == 0))
      cairo_move_to(cr, p[2 * i], p[2 * i + 1]);
    else
      cairo_line_to(cr, p[2 * i], p[2 * i + 1]);
  }
  if (kind == STATS_CHART_POLYGON) cairo_close_path(cr);
}

void paintShape(cairo_t* cr, const StatsChartScene& scene, const StatsChartItem& item) {
  if (item.clipCount > 0) {
    cairo_save(cr);
    tracePath(cr, scene, STATS_CHART_POLYGON, item.clipFirst, item.clipCount, 0);
    cairo_clip(cr);
  }
  tracePath(cr, scene, item.kind, item.first, item.count, item.radius);
  if (item.filled) {
    setColour(cr, item.fill);
    cairo_fill_preserve(cr);
  }
  if (item.strokeWidth > 0) {
    setColour(cr, item.stroke);
    cairo_set_line_width(cr, item.strokeWidth);
    cairo_set_dash(cr, item.dashes, item.dashCount, 0);
    cairo_stroke_preserve(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_new_path(cr);
  if (item.clipCount > 0) cairo_restore(cr);
}

void paintText(cairo_t* cr, const StatsChartScene& scene, const StatsChartItem& item) {
  // Cairo's text calls take a terminated string: a copy on the stack, cut
  // at a character's start should a label ever be longer.
  char text[1024];
  size_t length = item.textLength < sizeof text - 1 ? item.textLength : sizeof text - 1;
  while (length > 0 && length < item.textLength &&
         (static_cast<unsigned char>(scene.text[item.textFirst + length]) & 0xC0) == 0x80)
    --length;
  for (size_t i = 0; i < length; ++i) text[i] = scene.text[item.textFirst + i];
  text[length] = '\0';
  cairo_select_font_face(cr, scene.fontFamily, CAIRO_FONT_SLANT_NORMAL,
                         item.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, item.size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  double start = 0;
  if (item.anchor == STATS_CHART_MIDDLE) start = -extents.x_advance / 2;
  if (item.anchor == STATS_CHART_END) start = -extents.x_advance;
  cairo_save(cr);
  cairo_translate(cr, item.x, item.y);
  if (item.angle != 0) cairo_rotate(cr, item.angle * M_PI / 180);
  setColour(cr, item.fill);
  cairo_move_to(cr, start, 0);
  cairo_show_text(cr, text);
  cairo_new_path(cr);
  cairo_restore(cr);
}

void paint(cairo_t* cr, const StatsChartScene& scene) {
  // Unhinted metrics in every format: the text widths the layout measured.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  for (size_t i = 0; i < scene.itemCount; ++i) {
    const StatsChartItem& item = scene.items[i];
    if (item.kind == STATS_CHART_TEXT)
      paintText(cr, scene, item);
    else
      paintShape(cr, scene, item);
  }
}

int render(const StatsChartScene& scene, int format, Sink& sink) {
  const int pixelWidth = static_cast<int>(std::lround(scene.width * 2));
  const int pixelHeight = static_cast<int>(std::lround(scene.height * 2));
  cairo_surface_t* surface = nullptr;
  switch (format) {
    case STATS_CHART_SVG:
      surface = cairo_svg_surface_create_for_stream(writeToSink, &sink, scene.width, scene.height);
      break;
    case STATS_CHART_PDF:
      surface = cairo_pdf_surface_create_for_stream(writeToSink, &sink, scene.width, scene.height);
      break;
    case STATS_CHART_PNG:
      surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
      break;
    default:
      return EINVAL;
  }
  cairo_t* cr = cairo_create(surface);
  if (format == STATS_CHART_PNG) cairo_scale(cr, 2, 2);
  paint(cr, scene);
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (format == STATS_CHART_PNG) {
    // Cairo's own PNG writer leaves the filter and compression to libpng's
    // defaults, whose choice of filter per row took most of a chart's
    // time: the file is written by chart_png.cpp instead.
    if (status == CAIRO_STATUS_SUCCESS) sink.error = writePng(surface, sink.write, sink.closure);
  } else {
    cairo_surface_finish(surface);
  }
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (sink.error != 0) return sink.error;
  if (status == CAIRO_STATUS_NO_MEMORY) return ENOMEM;
  return status == CAIRO_STATUS_SUCCESS ? 0 : EIO;
}

}  // namespace

// The entry point, found by name (STATS_CHART_RENDER_NAME) when the
// programs load the module. Plain C on both sides: nothing but the scene's
// numbers and bytes crosses, and no exception leaves it (the code above
// throws none).
extern "C" __attribute__((visibility("default"))) int statsChartRender1(const StatsChartScene* scene, int format,
                                                                        StatsChartWrite write, void* closure) noexcept {
  Sink sink{write, closure};
  return render(*scene, format, sink);
}
