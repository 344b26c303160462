// The back ends behind writeChartFile: a scene to the bytes of a file.
#pragma once

#include <string>

#include "common/chart/chart.h"
#include "common/chart/chart_layout.h"

namespace chart {

// The file of `scene` in `format`, appended to `bytes`. Returns 0 or an
// error number; where the reason is not the system's (no drawing module),
// `reason` gets a German line that names it.
int renderChart(const Scene& scene, ChartFormat format, std::string& bytes, std::string& reason);

// A rendered file's bytes to `path`: written as a plain write would write
// them (chart_file_write.cpp), or, in a web page, handed to the page
// (common/web/page_files.cpp). Returns 0 or an error number; EINVAL for a
// name that is no regular file.
int writeFileBytes(std::string path, const std::string& bytes);

}  // namespace chart
