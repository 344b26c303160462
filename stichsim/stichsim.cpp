/*
 * Reads the labels and parameters of a run from the dialog, draws the samples and prints them,
 * repeating while the user asks for another run. Drawing has two separately seeded phases: samples
 * 1 and 2 as strings of 0 and 1, the rest as bare counts. Both hand each sample to SampleRows
 * receivers; ReportWriter makes report lines of them and gathers the counts in countList until
 * full lines can be cut. Parameters and header texts must be set before either phase, and allDrawn
 * must follow the last count to print the rest of the list.
 */
#include "stichsim/stichsim.h"

#include <cstddef>
#include <cstdint>

namespace stichsim {

using common::Text;
using common::TextView;

namespace {

constexpr TextView separatorLine = U"Für die folgenden Simulationen werden nur noch die Anzahl der Erfolge angegeben:";

}  // namespace

// The header callback captures this and uses console_, which is initialised after report, so it
// must not be called before construction is complete.
Stichsim::Stichsim(common::Console& console)
    : report(console, reportProfile, [this] { writeReportHeader(); }), console_(console) {}

int Stichsim::run() {
  return console_.run([this] {
    console_.startConsole();
    report.setStartColours();
    runAgain = true;
    while (runAgain) {
      readParameters();
      runDetailedSimulations();
      writeSeparatorLine();
      runCountOnlySimulations();
      runAgain = report.askForAnotherRun();
    }
    console_.endProgram(0);
  });
}

void Stichsim::readLabel(TextView prompt, common::BoundedText<10>& label) {
  console_.write(prompt);
  label = console_.readString(label.capacity);
  console_.skipRestOfLine();
}

void Stichsim::readParameters() {
  common::Console& c = console_;
  c.clearScreen();
  c.gotoXY(1, 1);
  c.writeLine(U"            ******************************************************* ");
  c.writeLine(U"            *      Simulationen von Stichproben                   * ");
  c.writeLine(U"            ******************************************************* ");
  c.writeLine();

  readLabel(U"       Ho: ", h0Label);
  readLabel(U"       H1: ", h1Label);
  readLabel(U"       Signifikanzniveau: ", significanceLabel);

  c.writeLine();
  c.writeLine();
  c.writeLine(U"            Bitte geben Sie nun die übrigen Parameter ein: ");
  c.writeLine();

  // Numbers are judged as typed: a value outside the range is asked for
  // again, never reduced to 16 bits first.
  c.write(U"               Stichprobenumfang (höchstens 250)   n = ");
  n = static_cast<std::uint16_t>(c.readIntegerInPlace(smallestN, largestN));

  c.writeLine();
  c.write(U"               \"wahrer\" Parameter für Erfolg p = ");
  p = c.readRealInPlace(acceptsP);

  c.writeLine();
  c.write(U"               Anzahl Simulationen: ");
  simulationCount = static_cast<std::uint16_t>(c.readIntegerInPlace(smallestCount, largestCount));
  deriveFromParameters();

  c.writeLine();
  c.writeLine();
  report.chooseOutputDevice();
}

void Stichsim::deriveFromParameters() {
  nText = common::integerToText(n, 5);
  // Four decimals need six characters, as in 0.5000, which is more than the width of 5 and just
  // fills pText.
  pText = common::realToText(p, 5, 4);
  simulationCountText = common::integerToText(simulationCount, 0);
}

// With a seed, the phase number keeps the two phases on different streams; without it the counts
// would start by repeating the draws of the detailed samples.
void Stichsim::seedPhase(std::uint64_t phase) {
  if (seed)
    console_.random().seed(*seed, phase);
  else
    seedRandom(console_.random());
}

void Stichsim::writeReportLine(TextView line) {
  console_.writeString(report.channel, line);
  console_.writeLineEnd(report.channel);
}

void Stichsim::writeReportHeader() {
  if (report.outputDevice == common::OutputDevice::Screen) console_.clearScreen();
  writeReportLine(U"                   H y p o t h e s e n t e s t ");
  Text labels = U"                   Ho: ";
  labels += h0Label.view();
  labels += U"    H1: ";
  labels += h1Label.view();
  labels += U"    Signifikanzniveau: ";
  labels += significanceLabel.view();
  writeReportLine(labels);
  writeReportLine({});
  Text title = U"    ";
  title += simulationCountText.view();
  title += U" Stichproben-Simulationen für n = ";
  title += nText.view();
  title += U" und \"wahres\" p = ";
  title += pText.view();
  writeReportLine(title);
  writeReportLine({});
}

void Stichsim::runDetailedSimulations() {
  ReportWriter writer(*this);
  SampleRows* const rows[] = {&writer};
  runDetailedSimulations(rows);
}

void Stichsim::runDetailedSimulations(std::span<SampleRows* const> rows) {
  seedPhase(0);
  drawThreshold = common::Random::chanceThreshold(p);
  for (runNumber = 1; runNumber <= 2; ++runNumber) {
    outcomeString.clear();
    successCount = 0;
    common::Random& random = console_.random();
    for (int draw = 0; draw < n; ++draw) {
      if (random.next64() < drawThreshold) {
        outcomeString.append(U"1");
        ++successCount;
      } else {
        outcomeString.append(U"0");
      }
    }
    // The view points into outcomeString, which the next sample clears, so a receiver must use or
    // copy it within the call.
    for (SampleRows* r : rows) r->sample(runNumber, successCount, outcomeString.view());
  }
}

void ReportWriter::sample(std::int32_t number, std::int16_t successes, TextView draws) {
  Stichsim& s = simulation_;
  common::Report& report = s.report;
  // n is at least 1, so a detailed sample has draws and an empty view can stand for a count-only
  // sample.
  if (draws.empty()) {
    s.countList.append(common::integerToText(successes, 0));
    s.countList.append(U", ");
    // An entry is at most five characters long, as in "250, ", so a list of up to 240 grows to 245
    // at most and stays within its capacity of 250. Cutting waits until then and goes on until at
    // most one line's width is left.
    if (s.countList.size() > 240)
      while (s.countList.size() > static_cast<std::size_t>(report.lineWidth)) s.cutCountLine();
    return;
  }
  if (number == 1) {
    s.console_.clearScreen();
    report.lineCount = 0;
    s.writeReportHeader();
  }
  const auto width = static_cast<std::size_t>(report.lineWidth);
  s.writeReportLine(U"Simulation Nr. " + common::integerToText(number, 0));
  ++report.lineCount;
  // Every piece of the string is counted, the last one too: the page
  // rule relies on the count matching the rows used.
  TextView rest = draws;
  // A string that exactly fills its lines leaves no empty row: at width 70, 140 draws give 70 and
  // 70, and 250 draws give 70, 70, 70 and 40.
  while (rest.size() > width) {
    s.writeReportLine(rest.substr(0, width));
    rest.remove_prefix(width);
    ++report.lineCount;
  }
  s.writeReportLine(rest);
  ++report.lineCount;
  s.writeReportLine(U"    Anzahl Erfolge (=1) : " + common::integerToText(successes, 0));
  ++report.lineCount;
  s.writeReportLine({});
  ++report.lineCount;
}

void ReportWriter::allDrawn() {
  Stichsim& s = simulation_;
  const auto width = static_cast<std::size_t>(s.report.lineWidth);
  // The last line is not counted and no page break follows it.
  while (!s.countList.empty()) {
    if (s.countList.size() > width) {
      s.cutCountLine();
    } else {
      s.writeReportLine(s.countList.view());
      s.countList.clear();
    }
  }
}

void Stichsim::writeSeparatorLine() {
  writeReportLine(separatorLine);
  ++report.lineCount;
}

void Stichsim::cutCountLine() {
  // Any five consecutive characters of the list hold a comma, so the line
  // ends at the first comma among positions lineWidth - 4 .. lineWidth.
  const TextView list = countList.view();
  const auto windowStart = static_cast<std::size_t>(report.lineWidth - 5);
  // Needs a list longer than lineWidth, as both callers check; otherwise there might be no comma
  // to find. At width 70 the search starts at index 65, the comma lies at 65 to 69 and the cut
  // takes 67 to 71 characters, so at most the blank stands beyond the width.
  const std::size_t comma = list.find(U',', windowStart);
  const std::size_t length = comma + 2;  // the comma and the blank behind it
  writeReportLine(list.substr(0, length));
  countList.dropFront(length);
  ++report.lineCount;
  report.checkPageBreak(pageBreakReserve(n, report.lineWidth));
}

// Whole division: n = 250 at width 70 gives 1 + 3 = 4 lines, n = 20 gives 1. A width that is not
// positive gives 1, which avoids a division by zero.
std::int16_t Stichsim::pageBreakReserve(std::uint16_t n, std::int16_t lineWidth) {
  return static_cast<std::int16_t>(1 + (lineWidth > 0 ? n / lineWidth : 0));
}

std::int16_t Stichsim::countSuccesses() {
  // Locals, so that the loop over the draws keeps them in registers.
  common::Random& random = console_.random();
  const std::uint64_t threshold = drawThreshold;
  std::int16_t successes = 0;
  for (int draw = n; draw > 0; --draw)
    if (random.next64() < threshold) ++successes;
  return successes;
}

void Stichsim::runCountOnlySimulations() {
  ReportWriter writer(*this);
  SampleRows* const rows[] = {&writer};
  runCountOnlySimulations(rows);
}

void Stichsim::runCountOnlySimulations(std::span<SampleRows* const> rows) {
  seedPhase(1);
  drawThreshold = common::Random::chanceThreshold(p);
  runNumber = 3;
  countList.clear();
  while (runNumber <= simulationCount) {
    successCount = countSuccesses();
    for (SampleRows* r : rows) r->sample(runNumber, successCount, {});
    ++runNumber;
  }
  // Called even when simulationCount is below 3 and the loop drew nothing; the detailed phase does
  // not call it.
  for (SampleRows* r : rows) r->allDrawn();
}

}  // namespace stichsim
