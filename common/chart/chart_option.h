// The option --grafik of the command-line modes: a chart of the result as
// a file (SVG, PDF or PNG by the file name's ending), or with "-" or "text"
// as a text chart on standard output in place of the table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/chart/chart.h"
#include "common/command_line.h"

namespace chart {

constexpr common::OptionDefinition chartOption{"grafik", common::OptionDefinition::Value::required,
                                               common::OptionDefinition::Kind::text, "DATEI",
                                               "Grafik als .svg, .pdf, .png; - oder text: Textgrafik"};

struct ChartRequest {
  bool asText = false;
  std::string path;
  ChartFormat format = ChartFormat::png;
};

struct ChartChoice {
  std::optional<ChartRequest> request;  // empty without --grafik
  std::optional<int> exitCode;          // set when the option was refused
};

// Reads --grafik; refuses, with a German line on `err` and exit code 2, a
// file name whose ending names no format and a text chart together with
// --csv (both would go to standard output).
ChartChoice chartChoice(const common::Arguments& arguments, std::string_view program, common::TextWriter& err);

// True when the chart takes the place of the table on standard output.
bool chartReplacesOutput(const common::Arguments& arguments);

// Writes the chart as asked: the text chart to `out`, a file through
// writeChartFile. A file that cannot be written ends the run with the
// runtime error stop carrying the system's error number and naming the
// file.
void writeChart(const ChartRequest& request, const ChartData& data, common::ByteSink& out);

}  // namespace chart
