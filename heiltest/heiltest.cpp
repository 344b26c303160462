#include "heiltest/heiltest.h"

namespace heiltest {
namespace {

using common::Text;
using common::TextView;

const SixByteReal one{1};
const SixByteReal ten{10};

constexpr TextView checkMessage[] = {
    U"Bitte die Angaben überprüfen. Es muß N2 >= W sein. Entsprechend",
    U"der Wahl von W muß die Wahl der Testgröße erfolgen und entspre-",
    U"chend die Eingabe der Irrtums- bzw. der Sicherheits-Wk.",
    U"Falls die Angaben richtig sind, bitte y (für yes) eingeben,",
    U"sonst bitte n (für no) eingeben.",
};

}  // namespace

const SixByteReal& Heiltest::scaleThreshold() {
  static const SixByteReal value = SixByteReal::fromDecimal(U"1E-30");
  return value;
}

const SixByteReal& Heiltest::printThreshold() {
  static const SixByteReal value = SixByteReal::fromDecimal(U"4E-5");
  return value;
}

Heiltest::Heiltest(common::Console& console) : console_(console) {
  console_.bindToConsole(resultLines);
  console_.openForWriting(resultLines);
}

int Heiltest::run() {
  return console_.run([this] {
    console_.startConsole();
    do {
      readTestInput();
    } while (!acceptTestInput());
    console_.writeLine();
    console_.writeLine();
    tabulateCumulative();
    console_.endProgram(0);
  });
}

SixByteReal Heiltest::readNumber() {
  const SixByteReal value = SixByteReal::fromDecimal(console_.readRealToken());
  console_.skipRestOfLine();
  return value;
}

void Heiltest::readTestInput() {
  for (;;) {
    console_.clearScreen();
    console_.write(U"Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: ");
    probabilityBound = readNumber();
    console_.write(U"Zahl der mit Mittel A Behandelten eingeben (N1): ");
    N1 = readNumber();
    console_.write(U"Zahl der mit Mittel B Behandelten eingeben (N2): ");
    N2 = readNumber();
    console_.write(U"Zahl der insgesamt Geheilten eingeben (W): ");
    W = readNumber();
    console_.writeLine();
    for (TextView line : checkMessage) console_.writeLine(line);
    // An empty line gives CR, and skipping its rest then takes one more line.
    answer = console_.readChar();
    console_.skipRestOfLine();
    if (answer == U'y' || answer == U'Y') return;
  }
}

Text Heiltest::violatedCondition() const {
  const struct {
    const SixByteReal& value;
    TextView name;
  } counts[] = {{N1, U"N1"}, {N2, U"N2"}, {W, U"W"}};
  for (const auto& count : counts)
    if (count.value.isNegative() || !count.value.isWhole())
      return Text(count.name) + U" muß eine ganze Zahl und darf nicht negativ sein.";
  // Otherwise the start product reaches zero and its scaling never ends.
  if (N2 < W) return U"Es muß N2 >= W sein.";
  // The number of factors of the start product is a 16-bit count.
  const SixByteReal largestCount{32767};
  if (N1 > largestCount) return U"N1 darf höchstens 32767 sein.";
  if (W > largestCount) return U"W darf höchstens 32767 sein.";
  // A cumulative probability never passes 1, so the tabulation would only
  // end at N1 or W.
  if (probabilityBound > one) return U"Die Wahrscheinlichkeit darf höchstens 1 sein.";
  return {};
}

bool Heiltest::acceptTestInput() {
  const Text condition = violatedCondition();
  if (condition.empty()) return true;
  console_.writeLine();
  console_.writeLine(U"Mit diesen Angaben kann nicht gerechnet werden:");
  console_.writeLine(condition);
  console_.write(U"Weiter mit einer beliebigen Taste.");
  console_.readKey();
  return false;
}

void Heiltest::startProbability() {
  // Both branches form P(X = 0) with min(N1, W) ratios, each between
  // 1/(max(N1, W) + 1) and 1.
  if (W < N1) {
    numeratorFactor = N2;
    factorCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(W.trunc()));
  } else {
    numeratorFactor = (N1 + N2) - W;
    factorCount = static_cast<std::int16_t>(static_cast<std::uint16_t>(N1.trunc()));
  }
  denominatorFactor = N1 + N2;
  pointProbability = one;
  scaleCount = SixByteReal{};
  if (factorCount < 1) return;
  // The loop variable must not step past factorCount: 32767 is the largest
  // 16-bit value.
  for (factorIndex = 1;; ++factorIndex) {
    // Multiplication first: the running product never drops below
    // scaleThreshold / (max(N1, W) + 1), far inside the range.
    pointProbability = (pointProbability * numeratorFactor) / denominatorFactor;
    numeratorFactor = numeratorFactor - one;
    denominatorFactor = denominatorFactor - one;
    while (pointProbability < scaleThreshold()) {
      scaleCount = scaleCount + one;
      pointProbability = pointProbability * ten;
    }
    if (factorIndex == factorCount) break;
  }
}

void Heiltest::tabulateCumulative() {
  ResultLineWriter writer(*this);
  TabulationRows* const rows[] = {&writer};
  tabulateCumulative(rows);
}

void Heiltest::tabulateCumulative(std::span<TabulationRows* const> rows) {
  startProbability();
  cumulativeProbability = pointProbability;
  x = SixByteReal{};
  for (TabulationRows* r : rows) r->row(x, cumulativeProbability, scaleCount);
  do {
    nextProbability();
    for (TabulationRows* r : rows) r->row(x, cumulativeProbability, scaleCount);
  } while (!(x == N1 || x == W || cumulativeProbability >= probabilityBound));
  // Past the bound for those that want the whole distribution.
  bool wanted = false;
  for (const TabulationRows* r : rows) wanted = wanted || r->wantsWholeDistribution();
  if (!wanted) return;
  while (!(x == N1 || x == W || cumulativeProbability >= one)) {
    nextProbability();
    for (TabulationRows* r : rows)
      if (r->wantsWholeDistribution()) r->row(x, cumulativeProbability, scaleCount);
  }
}

void Heiltest::nextProbability() {
  x = x + one;
  // P(X = x) = P(X = x-1) * (N1 - x + 1)(W - x + 1) / (x (N2 - W + x)),
  // grouped so: the numerator as ((W - x) + 1) times the previous value,
  // that times ((N1 - x) + 1); the denominator as ((N2 - W) + x) times x;
  // one division.
  pointProbability = ((((W - x) + one) * pointProbability) * ((N1 - x) + one)) / (((N2 - W) + x) * x);
  cumulativeProbability = cumulativeProbability + pointProbability;
  // Scaling back only: both values keep the same power of ten.
  while (pointProbability > scaleThreshold() && scaleCount > SixByteReal{}) {
    pointProbability = pointProbability / ten;
    cumulativeProbability = cumulativeProbability / ten;
    scaleCount = scaleCount - one;
  }
}

void ResultLineWriter::row(const SixByteReal&, const SixByteReal& cumulative, const SixByteReal&) {
  if (cumulative > Heiltest::printThreshold()) test_.writeCumulativeLine();
}

void Heiltest::writeCumulativeLine() {
  common::TextChannel& out = resultLines;
  const SixByteReal percentage = SixByteReal{(cumulativeProbability * SixByteReal{10000}).round()} / SixByteReal{100};
  console_.writeString(out, U"P(X <= ");
  console_.writeString(out, x.toText(2, 0));
  console_.writeString(out, U") = ");
  console_.writeString(out, percentage.toText(5, 2));
  console_.writeChar(out, U'%');
  console_.writeLineEnd(out);
}

}  // namespace heiltest
