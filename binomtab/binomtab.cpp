#include "binomtab/binomtab.h"

#include <algorithm>
#include <cmath>

#include "common/binomial_test.h"

namespace binomtab {
namespace {

using common::Console;
using common::TextChannel;

// Rows whose B and F are both below this are left out; once F exceeds the
// stop threshold the table closes with the row for k = n.
constexpr Extended leaveOutThreshold = 0.00005L;
constexpr Extended stopThreshold = 0.99995L;

// Beyond this |n ln q| the start q^n = e^(n ln q) is of no use, and the
// table starts five standard deviations below the mean instead.
constexpr Extended farCaseLimit = 1415;

// The sum below the start ends with the first term that is this small
// against the sum so far: what is left cannot reach the 64-bit significand.
constexpr Extended negligibleTerm = 1e-25L;

}  // namespace

Binomtab::Binomtab(Console& console)
    : report(console, reportProfile, [this] { writeTableHeader(); }), console_(console) {}

int Binomtab::run() {
  return console_.run([this] {
    console_.startConsole();
    runAgain = true;
    while (runAgain) {
      tableDone = false;
      readParameters();
      writeTable();
      runAgain = report.askForAnotherRun();
    }
    console_.endProgram(0);
  });
}

void Binomtab::readParameters() {
  Console& c = console_;
  c.clearScreen();
  c.writeLine(U"            ******************************************************* ");
  c.writeLine(U"            *      Berechnung von Binomialverteilungen            * ");
  c.writeLine(U"            ******************************************************* ");
  c.writeLine();
  c.writeLine();
  c.writeLine(U"            Bitte geben Sie die Parameter ein: ");
  c.writeLine();

  c.write(U"                                     n = ");
  // n is judged as typed: a number outside 1..65534 is asked for again,
  // never cut to 16 bits into a table for a number nobody typed.
  n = static_cast<std::uint16_t>(c.readIntegerInPlace(smallestN, largestN));

  c.writeLineEnd(c.output());
  c.write(U"                                     p = ");
  p = c.readRealInPlace(acceptsP);
  deriveFromParameters();
  c.writeLineEnd(c.output());
  c.writeLineEnd(c.output());
  report.chooseOutputDevice();
}

void Binomtab::deriveFromParameters() {
  q = 1 - p;
  nText = common::integerToText(n, 5);
  pText = common::realToText(p, 5, 4);
}

void Binomtab::writeTableHeader() {
  Console& c = console_;
  if (report.outputDevice == common::OutputDevice::Screen) c.clearScreen();
  TextChannel& out = report.channel;
  c.writeString(out, U"                   Binomialverteilung für n = ");
  c.writeString(out, nText);
  c.writeString(out, U" und p = ");
  c.writeString(out, pText);
  c.writeLineEnd(out);
  c.writeLineEnd(out);
  c.writeString(out, U"                               k    B(n,p;k)   F(n,p;k)  ");
  c.writeLineEnd(out);
  c.writeString(out, U"                           ------------------------------- ");
  c.writeLineEnd(out);
}

void Binomtab::findStartingPoint() {
  Console& c = console_;
  const Extended t = std::fabs(static_cast<Extended>(n) * common::naturalLog(q));
  if (t < farCaseLimit) {
    // q^n = B(n,p;0); the extended range holds it down to e^-1415.
    probB = common::exponential(static_cast<Extended>(n) * common::naturalLog(q));
    startK = 0;
  } else {
    const Extended mu = static_cast<Extended>(n) * p;
    const Extended s = common::squareRoot(mu * (1 - p));
    const Extended start = s >= 2 ? mu - 5 * s : mu - 20;
    // The rounded start always fits in 16 bits; keep those.
    startK = start >= 0 ? static_cast<std::uint16_t>(common::roundToInteger(start)) : std::uint16_t{0};

    TextChannel& screen = c.output();
    c.write(U"Der Erwartungswert µ liegt bei : ");
    c.writeReal(screen, mu, 6, 2);
    c.writeLineEnd(screen);
    c.writeLineEnd(screen);
    c.writeLine(U"Als Startwert wird daher gewählt k = µ - 5*s  ");
    c.write(U"                                   = ");
    c.writeInteger(screen, startK, 0);
    c.writeLineEnd(screen);
    c.writeLineEnd(screen);
    c.writeLineEnd(screen);
    c.writeLine(U" Bitte etwas Geduld !!! ");
    probB = binomialTerm(n, startK, p);
    c.clearScreen();
  }
  // F at the first row holds every probability up to startK, so that the
  // table's F is the whole cumulative probability in the far case too; in
  // the near case startK is 0 and F starts as B.
  cumF = cumulativeFrom(startK, probB).value;
  bText = common::realToText(probB, 6, 4);
  fText = common::realToText(cumF, 6, 4);
}

Extended Binomtab::binomialTerm(std::uint16_t n, std::uint16_t k, Extended p) { return common::binomialTerm(n, k, p); }

Extended Binomtab::nextProbability(std::uint16_t k, Extended b) const {
  const Extended a = p / q;
  const Extended ratio = static_cast<Extended>(n - k) / static_cast<Extended>(k + 1);
  return (a * ratio) * b;
}

Binomtab::Cumulative Binomtab::cumulativeFrom(std::uint16_t k, Extended b) const {
  // B(j-1) = B(j) * (q/p) * j/(n-j+1), going down from k. Below the start
  // of the far case the terms only fall, and the sum ends long before they
  // leave the extended range. The terms are summed as they come, largest
  // first; at this size (some hundred terms, 840 for n = 65534 and p = 0.5,
  // all below B(n,p;k)) the order of summation makes no difference.
  const Extended a = q / p;
  Cumulative f{b, 0};
  for (std::uint16_t j = k; j > 0; --j) {
    const Extended ratio = static_cast<Extended>(j) / static_cast<Extended>(n - j + 1);
    b = (a * ratio) * b;
    f.value = f.value + b;
    ++f.steps;
    if (b < negligibleTerm * f.value) break;
  }
  return f;
}

void TableWriter::row(std::uint16_t k, Extended b, Extended f) {
  Console& c = table_.console_;
  TextChannel& out = table_.report.channel;
  if (first_) {
    first_ = false;
    table_.writeTableHeader();
    c.writeInteger(out, k, 32);
    c.writeString(out, U"      ");
    c.writeString(out, table_.bText);
    c.writeString(out, U"      ");
    c.writeString(out, table_.fText);
    c.writeLineEnd(out);
    return;
  }
  table_.report.checkPageBreak();
  if (b < leaveOutThreshold && f < leaveOutThreshold) {
    table_.elideRow(static_cast<std::uint16_t>(k - 1));
    return;
  }
  ++table_.report.lineCount;
  c.writeInteger(out, k, 32);
  c.writeReal(out, b, 12, 4);
  c.writeReal(out, f, 12, 4);
  c.writeLineEnd(out);
}

void TableWriter::closed(std::uint16_t, Extended) { table_.writeClosingRows(); }

void Binomtab::writeTable() {
  TableWriter writer(*this);
  TableRows* const rows[] = {&writer};
  writeTable(rows);
}

void Binomtab::writeTable(std::span<TableRows* const> rows) {
  Console& c = console_;
  elidedCount = 0;
  report.lineCount = 1;  // the first row, counted in advance
  c.clearScreen();
  findStartingPoint();
  for (TableRows* r : rows) r->row(startK, probB, cumF);

  const std::uint16_t last = static_cast<std::uint16_t>(n - 1);
  if (startK > last) return;
  // The pass for k computes the row for k + 1. Once F passes the stop
  // threshold (never in a left-out row) the table closes with the row for
  // k = n.
  for (std::uint16_t k = startK;; ++k) {
    probB = nextProbability(k, probB);
    cumF = cumF + probB;
    const auto shown = static_cast<std::uint16_t>(k + 1);
    for (TableRows* r : rows) r->row(shown, probB, cumF);
    if (cumF > stopThreshold && k < last) {
      Extended b = probB, f = cumF;
      tableDone = true;
      probB = 0;
      for (TableRows* r : rows) r->closed(shown, cumF);
      std::uint16_t through = shown;
      for (const TableRows* r : rows) through = std::max(through, r->lastRowWanted(shown));
      for (std::uint16_t j = shown; j < through; ++j) {
        b = nextProbability(j, b);
        f = f + b;
        for (TableRows* r : rows) r->rowPastClose(static_cast<std::uint16_t>(j + 1), b, f);
      }
      return;
    }
    if (k == last) return;
  }
}

void Binomtab::elideRow(std::uint16_t k) {
  Console& c = console_;
  ++elidedCount;
  if (elidedCount == 1) {
    ++report.lineCount;
    c.writeString(report.channel, U"                            ........");
    c.writeLineEnd(report.channel);
  } else {
    // A progress number on the console, each overwriting the one before.
    const int y = c.whereY();
    c.writeInteger(c.output(), k, 0);
    c.gotoXY(1, y);
  }
}

void Binomtab::writeClosingRows() {
  Console& c = console_;
  TextChannel& out = report.channel;
  c.writeString(out, U"                             ........");
  c.writeLineEnd(out);
  c.writeInteger(out, n, 32);
  c.writeReal(out, probB, 12, 4);
  c.writeReal(out, cumF, 12, 4);
  c.writeLineEnd(out);
}

}  // namespace binomtab
