// The report of stichsim and binomtab: the choice of screen or printer,
// page breaks with the header written again, and the question whether to
// run again. Each program configures it with its ReportProfile.
#pragma once

#include <cstdint>
#include <functional>

#include "console.h"

namespace common {

struct ReportProfile {
  // Colour steps around the letters B and D and around the prompts.
  std::function<void(Console&)> highlightOn, highlightOff, promptOn, promptOff;
  // The printer question as a whole line (answer on the next row) or with
  // the answer typed behind it.
  bool printerQuestionAsLine = false;
  std::int16_t pageLimitPrinter = 0, pageLimitScreen = 0;
  std::int16_t lineWidthPrinter = 0, lineWidthScreen = 0;
  // Lines kept free at the foot of a page, given the line width in force.
  std::function<std::int16_t(std::int16_t lineWidth)> pageBreakReserve;
  TextView repeatPrompt;
  // Clears the screen when the report goes there, writes the header lines.
  std::function<void()> writeHeader;
};

enum class OutputDevice : char { Screen = 'B', Printer = 'D' };

class Report {
 public:
  Report(Console& console, ReportProfile profile) : console_(console), profile_(std::move(profile)) {}

  // Asks for the device, confirms the printer, binds and opens the report.
  void chooseOutputDevice();
  // Breaks the page when lineCount exceeds pageLimit less the reserve.
  void checkPageBreak();
  // The repeat prompt at column 20 of row 24; true for J or j.
  bool askForAnotherRun();

  TextChannel& channel() { return report; }
  const ReportProfile& profile() const { return profile_; }

  TextChannel report;
  OutputDevice outputDevice = OutputDevice::Screen;
  std::int16_t pageLimit = 0;
  std::int16_t lineWidth = 0;
  std::int16_t lineCount = 0;

 private:
  Console& console_;
  ReportProfile profile_;
};

}  // namespace common
