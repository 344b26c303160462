/*
 * Turns the value of --grafik into a request and carries that request out. chartChoice leaves both
 * fields empty without the option, and otherwise sets either a request or an exit code. writeChart
 * takes the request with the chart's data and either hands the text chart to the sink or calls
 * writeChartFile, turning its error number into an exception.
 */
#include "common/chart/chart_option.h"

#include <cstring>

#include "common/errors.h"
#include "common/visible_text.h"

namespace chart {
namespace {

bool isTextChart(std::string_view value) { return value == "-" || value == "text"; }

}  // namespace

ChartChoice chartChoice(const common::Arguments& arguments, std::string_view program, common::TextWriter& err) {
  ChartChoice choice;
  const auto value = arguments.value(chartOption.name);
  if (!value) return choice;
  if (isTextChart(*value)) {
    if (arguments.has("csv")) {
      err << program << ": --grafik " << common::visibleText(*value)
          << " und --csv schreiben beide auf die Standardausgabe\n";
      choice.exitCode = 2;
      return choice;
    }
    // Path and format are mere fillers here: writeChart reads neither when asText is set.
    choice.request = ChartRequest{true, {}, ChartFormat::png};
    return choice;
  }
  const auto format = chartFormatFor(std::string(*value));
  if (!format) {
    err << program << ": --grafik: der Dateiname \"" << common::visibleText(*value)
        << "\" muß auf .svg, .pdf oder .png enden (oder - für eine Textgrafik)\n";
    choice.exitCode = 2;
    return choice;
  }
  choice.request = ChartRequest{false, std::string(*value), *format};
  return choice;
}

bool chartReplacesOutput(const common::Arguments& arguments) {
  const auto value = arguments.value(chartOption.name);
  return value && isTextChart(*value);
}

void writeChart(const ChartRequest& request, const ChartData& data, common::ByteSink& out) {
  if (request.asText) {
    out.write(textChart(data));
    return;
  }
  std::string reason;
  // A reason from writeChartFile is used as it stands; only when it is empty is the message built
  // from the path and the system's text for the error.
  if (const int error = writeChartFile(data, request.path, request.format, &reason))
    throw common::RuntimeError(error, common::ErrorPlace::chartFile,
                               reason.empty() ? "Die Grafik kann nicht geschrieben werden: " +
                                                    common::visibleText(request.path) + ": " + std::strerror(error)
                                              : reason);
}

}  // namespace chart
