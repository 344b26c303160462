// A PNG file of an image surface's pixels, written with zlib alone: each row
// unfiltered and compressed at level 6. The charts' large flat areas
// compress about as well unfiltered as with the adaptive filters, at a
// fraction of the time those take to choose.
#pragma once

#include <cairo.h>

#include "common/chart/chart_scene.h"

// Writes `surface` (CAIRO_FORMAT_RGB24) as an 8-bit RGB PNG through
// `write`. Returns 0, the error number `write` returned, or ENOMEM.
int writePng(cairo_surface_t* surface, StatsChartWrite write, void* closure);
