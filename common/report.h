// The report of stichsim and binomtab: the choice of screen or printer,
// page breaks with the header written again, and the question whether to
// run again. Each program configures it with its ReportProfile and its
// header writer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "console.h"

namespace common {

// A text colour and a background colour, set by setTextColor and
// setTextBackground.
struct ColourPair {
  int text = 7;
  int background = 0;
};

// One colour step of the report: a colour pair, the bright form of the
// text colour (highVideo) or the normal attribute (normalVideo).
struct ColourStep {
  enum class Kind : std::uint8_t { pair, bright, normal };
  Kind kind = Kind::pair;
  ColourPair colours{};
};

constexpr ColourStep colourStep(int text, int background) { return {ColourStep::Kind::pair, {text, background}}; }
inline constexpr ColourStep brightStep{ColourStep::Kind::bright, {}};
inline constexpr ColourStep normalStep{ColourStep::Kind::normal, {}};

// The constants that tell the programs' reports apart.
struct ReportProfile {
  // The program's colours, set once before its first dialog (none: the
  // normal attribute stays).
  std::optional<ColourPair> startColours;
  // Around the letters B and D of the device question.
  ColourStep highlightOn, highlightOff;
  // Around the page-break prompt and the repeat prompt.
  ColourStep promptOn, promptOff;
  // The printer question as a whole line (answer on the next row) or with
  // the answer typed behind it.
  bool printerQuestionAsLine = false;
  std::int16_t pageLimitPrinter = 0, pageLimitScreen = 0;
  std::int16_t lineWidthPrinter = 0, lineWidthScreen = 0;
  TextView repeatPrompt;
};

enum class OutputDevice : char { Screen = 'B', Printer = 'D' };

class Report {
 public:
  // `writeHeader` clears the screen when the report goes there and writes
  // the header lines; it is called after every page break.
  Report(Console& console, const ReportProfile& profile, std::function<void()> writeHeader);

  // Sets the profile's colours of the program start.
  void setStartColours();
  // Asks for the device, confirms the printer, binds and opens the channel.
  void chooseOutputDevice();
  // Binds the channel to `sink` without the dialog and without page
  // breaks, for a report written as one stream (the command-line runs);
  // the lines are as wide as on the printer.
  void bindWithoutPaging(ByteSink& sink);
  // Breaks the page when lineCount exceeds pageLimit less `reserve`, the
  // lines kept free at the foot of the page.
  void checkPageBreak(std::int16_t reserve = 0);
  // Hands over the run's report, then shows the repeat prompt at column 20
  // of row 24; true for J or j.
  bool askForAnotherRun();

  TextChannel channel;
  OutputDevice outputDevice = OutputDevice::Screen;
  std::int16_t pageLimit = 0;
  std::int16_t lineWidth = 0;
  std::int16_t lineCount = 0;

 private:
  void apply(const ColourStep& step);

  Console& console_;
  ReportProfile profile_;
  std::function<void()> writeHeader_;
  bool paging_ = true;
};

}  // namespace common
