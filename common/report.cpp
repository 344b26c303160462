#include "report.h"

namespace common {

void Report::chooseOutputDevice() {
  Console& c = console_;
  char32_t answer;
  do {
    c.write(U"            Ausgabe auf dem (");
    profile_.highlightOn(c);
    c.write(U"B");
    profile_.highlightOff(c);
    c.write(U")ildschirm oder auf dem (");
    profile_.highlightOn(c);
    c.write(U"D");
    profile_.highlightOff(c);
    c.write(U")rucker ? ");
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
      c.skipRestOfLine();
    } while (confirmation != U'J' && confirmation != U'j');
    c.bindToPrinter(report);
    outputDevice = OutputDevice::Printer;
    pageLimit = profile_.pageLimitPrinter;
    lineWidth = profile_.lineWidthPrinter;
  } else {
    c.bindToConsole(report);
    outputDevice = OutputDevice::Screen;
    pageLimit = profile_.pageLimitScreen;
    lineWidth = profile_.lineWidthScreen;
  }
  c.openForWriting(report);
}

void Report::checkPageBreak() {
  const std::int16_t reserve = profile_.pageBreakReserve ? profile_.pageBreakReserve(lineWidth) : 0;
  if (lineCount <= pageLimit - reserve) return;
  lineCount = 0;
  console_.gotoXY(30, 24);
  profile_.promptOn(console_);
  console_.write(U" Bitte Taste drücken .... ");
  profile_.promptOff(console_);
  console_.readKey();
  profile_.writeHeader();
}

bool Report::askForAnotherRun() {
  console_.gotoXY(20, 24);
  profile_.promptOn(console_);
  console_.write(profile_.repeatPrompt);
  profile_.promptOff(console_);
  const char32_t key = console_.readKey();
  return key == U'J' || key == U'j';
}

}  // namespace common
