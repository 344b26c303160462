// A drawn chart as a list of shapes and texts on a canvas of 800 x 500
// units, in the order they are painted. The layout (chart_layout.cpp)
// decides everything once; a back end only paints: the SVG text writer
// (chart_svg.cpp) in every build, the Cairo module (chart_cairo.cpp) for
// PDF and PNG.
//
// The module is loaded at run time and may carry a C++ runtime other than
// the program's, so what crosses to it is plain C: these structures of
// numbers, with the points and the text in two shared arrays that the items
// index, and a write function to hand the bytes back. Nothing of either
// side's standard library crosses.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct StatsChartColour {
  double r, g, b, a;  // 0..1, a = 1 for opaque
} StatsChartColour;

enum StatsChartKind {
  STATS_CHART_POLYGON = 0,   // the points, closed
  STATS_CHART_POLYLINE = 1,  // the points, open
  STATS_CHART_SEGMENTS = 2,  // a line from each even point to the next
  STATS_CHART_CIRCLE = 3,    // around the first point, of `radius`
  STATS_CHART_TEXT = 4       // a line of text
};

enum StatsChartAnchor { STATS_CHART_START = 0, STATS_CHART_MIDDLE = 1, STATS_CHART_END = 2 };

typedef struct StatsChartItem {
  int kind;                     // StatsChartKind
  size_t first, count;          // shapes: points (x, y pairs) from the scene's points
  double radius;                // circles
  size_t clipFirst, clipCount;  // a polygon that clips the shape; count 0 for none
  int filled;                   // shapes: filled with `fill`; texts are always in `fill`
  StatsChartColour fill;
  double strokeWidth;  // shapes: 0 for no outline
  StatsChartColour stroke;
  double dashes[4];  // the outline's dash pattern, dashCount 0 for solid
  int dashCount;
  size_t textFirst, textLength;  // texts: UTF-8 bytes from the scene's text
  double x, y;                   // texts: where the baseline's anchor stands
  double size;                   // texts: font size in canvas units
  double angle;                  // texts: turned about (x, y), in degrees, clockwise
  int bold;
  int anchor;  // StatsChartAnchor: which point of the line stands at x
} StatsChartItem;

typedef struct StatsChartScene {
  double width, height;
  const char* fontFamily;  // one family for every text
  const StatsChartItem* items;
  size_t itemCount;
  const double* points;  // x0, y0, x1, y1, ...
  const char* text;
} StatsChartScene;

enum StatsChartFileFormat { STATS_CHART_SVG = 0, STATS_CHART_PDF = 1, STATS_CHART_PNG = 2 };

// Takes `length` bytes of the file; returns 0, or an error number that ends
// the drawing.
typedef int (*StatsChartWrite)(void* closure, const unsigned char* bytes, size_t length);

// The module's entry point: paints `scene` in `format` (PNG at twice the
// canvas size, SVG and PDF in points) and hands the file to `write`.
// Returns 0, the error number `write` returned, ENOMEM, or EIO when the
// drawing library failed. The name carries the version of these
// structures, so that a module of another version is not taken.
#define STATS_CHART_RENDER_NAME "statsChartRender1"
typedef int (*StatsChartRender)(const StatsChartScene* scene, int format, StatsChartWrite write, void* closure);

#ifdef __cplusplus
}
#endif
