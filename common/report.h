// The report of stichsim and binomtab: the choice of screen or printer,
// page breaks with the header written again, and the question whether to
// run again. Each program configures it with its ReportProfile.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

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
  // Lines kept free at the foot of a page, given the line width in force
  // (empty: none).
  std::function<std::int16_t(std::int16_t lineWidth)> pageBreakReserve;
  TextView repeatPrompt;
  // Clears the screen when the report goes there, writes the header lines.
  std::function<void()> writeHeader;
  // The program's normal colours, set once before its first dialog (empty:
  // the normal attribute stays).
  std::function<void(Console&)> startColours;
};

// The profile of stichsim: yellow on blue, the printer answer typed behind
// its question, and a reserve that keeps room for a detailed sample of
// `sampleSize()` draws wrapped at the line width.
ReportProfile stichsimReportProfile(std::function<std::uint16_t()> sampleSize, std::function<void()> writeHeader);
// The profile of binomtab: the normal attribute with its bright form for B
// and D, the printer question as a whole line, no reserve.
ReportProfile binomtabReportProfile(std::function<void()> writeHeader);

enum class OutputDevice : char { Screen = 'B', Printer = 'D' };

class Report {
 public:
  Report(Console& console, ReportProfile profile) : console_(console), profile_(std::move(profile)) {}

  // Sets the profile's colours of the program start.
  void setStartColours();
  // Asks for the device, confirms the printer, binds and opens the report.
  void chooseOutputDevice();
  // Breaks the page when lineCount exceeds pageLimit less the reserve.
  void checkPageBreak();
  // The repeat prompt at column 20 of row 24; true for J or j.
  bool askForAnotherRun();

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
