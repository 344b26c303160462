/*
 * Leads the user through a paged report: a device is chosen, lines go to one channel, and a key
 * press separates the pages. Choosing a device or binding a sink opens the channel and sets the
 * limit that checkPageBreak compares with lineCount. Nothing here raises lineCount, so whoever
 * writes the lines must count them. askForAnotherRun closes the channel, so it belongs after the
 * last line of a run.
 */
#include "report.h"

#include <utility>

namespace common {

Report::Report(Console& console, const ReportProfile& profile, std::function<void()> writeHeader)
    : console_(console), profile_(profile), writeHeader_(std::move(writeHeader)) {}

void Report::apply(const ColourStep& step) {
  switch (step.kind) {
    case ColourStep::Kind::pair:
      console_.setTextColor(step.colours.text);
      console_.setTextBackground(step.colours.background);
      break;
    case ColourStep::Kind::bright:
      console_.highVideo();
      break;
    case ColourStep::Kind::normal:
      console_.normalVideo();
      break;
  }
}

void Report::setStartColours() {
  if (!profile_.startColours) return;
  console_.setTextColor(profile_.startColours->text);
  console_.setTextBackground(profile_.startColours->background);
}

void Report::chooseOutputDevice() {
  Console& c = console_;
  // Undoes an earlier bindWithoutPaging, which would otherwise keep page breaks off.
  paging_ = true;
  char32_t answer;
  do {
    c.write(U"            Ausgabe auf dem (");
    apply(profile_.highlightOn);
    c.write(U"B");
    apply(profile_.highlightOff);
    c.write(U")ildschirm oder auf dem (");
    apply(profile_.highlightOn);
    c.write(U"D");
    apply(profile_.highlightOff);
    c.write(U")rucker ? ");
    // Upper-casing lets b and d count too; any other answer repeats the question.
    answer = upperCase(c.readChar());
    c.skipRestOfLine();
  } while (answer != U'B' && answer != U'D');
  c.writeLineEnd(c.output());

  if (answer == U'D') {
    char32_t confirmation;
    do {
      c.write(U"                     Drucker eingeschaltet ? (j/n)");
      if (profile_.printerQuestionAsLine) c.writeLineEnd(c.output());
      confirmation = c.readChar();
      // There is no way back to the screen from here: any answer but J or j asks again.
      c.skipRestOfLine();
    } while (confirmation != U'J' && confirmation != U'j');
    c.bindToPrinter(channel);
    outputDevice = OutputDevice::Printer;
    pageLimit = profile_.pageLimitPrinter;
    lineWidth = profile_.lineWidthPrinter;
  } else {
    c.bindToConsole(channel);
    outputDevice = OutputDevice::Screen;
    pageLimit = profile_.pageLimitScreen;
    lineWidth = profile_.lineWidthScreen;
  }
  c.openForWriting(channel);
}

void Report::bindWithoutPaging(ByteSink& sink) {
  console_.bindToSink(channel, sink);
  // Not the screen, so a header writer that goes by the device does not clear it.
  outputDevice = OutputDevice::Printer;
  pageLimit = profile_.pageLimitPrinter;
  lineWidth = profile_.lineWidthPrinter;
  paging_ = false;
  console_.openForWriting(channel);
}

void Report::checkPageBreak(std::int16_t reserve) {
  if (!paging_) return;
  // With pageLimit 20 and reserve 3, a count of 17 still goes on and 18 breaks.
  if (lineCount <= pageLimit - reserve) return;
  // Reset before the header is written, so that lines the header counts belong to the new page.
  lineCount = 0;
  console_.gotoXY(30, 24);
  apply(profile_.promptOn);
  console_.write(U" Bitte Taste drücken .... ");
  apply(profile_.promptOff);
  console_.readKey();
  if (writeHeader_) writeHeader_();
}

bool Report::askForAnotherRun() {
  // The run's report is complete: a printed one is handed over as one job,
  // and a failure of it ends the program before the question appears.
  console_.closeChannel(channel);
  console_.gotoXY(20, 24);
  apply(profile_.promptOn);
  console_.write(profile_.repeatPrompt);
  apply(profile_.promptOff);
  const char32_t key = console_.readKey();
  return key == U'J' || key == U'j';
}

}  // namespace common
