#include "report.h"

namespace common {
namespace {

// A colour step the profile may leave out.
void applyStep(const std::function<void(Console&)>& step, Console& console) {
  if (step) step(console);
}

void yellowOnBlue(Console& c) {
  c.setTextColor(14);
  c.setTextBackground(1);
}

}  // namespace

ReportProfile stichsimReportProfile(std::function<std::uint16_t()> sampleSize, std::function<void()> writeHeader) {
  ReportProfile p;
  p.startColours = yellowOnBlue;
  p.highlightOn = [](Console& c) {
    c.setTextColor(3);
    c.setTextBackground(7);
  };
  p.highlightOff = yellowOnBlue;
  // Background 14 is kept modulo 8: blue on brown.
  p.promptOn = [](Console& c) {
    c.setTextColor(1);
    c.setTextBackground(14);
  };
  p.promptOff = yellowOnBlue;
  p.printerQuestionAsLine = false;
  p.pageLimitPrinter = 55;
  p.pageLimitScreen = 16;
  p.lineWidthPrinter = 70;
  p.lineWidthScreen = 75;
  // One line, plus one for every full line width a detailed sample string
  // spans.
  p.pageBreakReserve = [sampleSize = std::move(sampleSize)](std::int16_t lineWidth) {
    const int n = sampleSize();
    return static_cast<std::int16_t>(1 + (lineWidth > 0 ? n / lineWidth : 0));
  };
  p.repeatPrompt = U"Eine weitere Simulation durchführen ? (J/N) ";
  p.writeHeader = std::move(writeHeader);
  return p;
}

ReportProfile binomtabReportProfile(std::function<void()> writeHeader) {
  ReportProfile p;
  p.highlightOn = [](Console& c) { c.highVideo(); };
  p.highlightOff = [](Console& c) { c.normalVideo(); };
  p.promptOn = [](Console& c) {
    c.setTextColor(0);
    c.setTextBackground(7);
  };
  p.promptOff = [](Console& c) {
    c.setTextColor(7);
    c.setTextBackground(0);
  };
  p.printerQuestionAsLine = true;
  p.pageLimitPrinter = 50;
  p.pageLimitScreen = 17;
  p.repeatPrompt = U"Eine weitere Binomialverteilung berechnen ? (J/N) ";
  p.writeHeader = std::move(writeHeader);
  return p;
}

void Report::setStartColours() { applyStep(profile_.startColours, console_); }

void Report::chooseOutputDevice() {
  Console& c = console_;
  char32_t answer;
  do {
    c.write(U"            Ausgabe auf dem (");
    applyStep(profile_.highlightOn, c);
    c.write(U"B");
    applyStep(profile_.highlightOff, c);
    c.write(U")ildschirm oder auf dem (");
    applyStep(profile_.highlightOn, c);
    c.write(U"D");
    applyStep(profile_.highlightOff, c);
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
  applyStep(profile_.promptOn, console_);
  console_.write(U" Bitte Taste drücken .... ");
  applyStep(profile_.promptOff, console_);
  console_.readKey();
  if (profile_.writeHeader) profile_.writeHeader();
}

bool Report::askForAnotherRun() {
  console_.gotoXY(20, 24);
  applyStep(profile_.promptOn, console_);
  console_.write(profile_.repeatPrompt);
  applyStep(profile_.promptOff, console_);
  const char32_t key = console_.readKey();
  return key == U'J' || key == U'j';
}

}  // namespace common
