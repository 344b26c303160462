#include "common/binomial_test.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "common/csv_writer.h"
#include "common/number_syntax.h"
#include "common/text.h"

namespace common {
namespace {

// (1/2)^16, the factors p and q of eight steps of the product for p = 1/2,
// and the value below which such eight steps cannot leave the range: they
// grow the product by less than 2^128, and the factors kept back make it at
// most 2^16 larger.
constexpr Extended half = 0.5L;
constexpr Extended scaleOfEightSteps = 0x1p-16L;
constexpr Extended scaledStepsLimit = 0x1p16000L;

// The extended real's least normal value, and the logarithm above which
// q^n stays clear of it.
constexpr Extended leastNormal = 0x1p-16382L;
constexpr Extended normalPowerLimit = -11000;

constexpr std::array<std::string_view, 3> sideNames{"rechts", "links", "beidseitig"};

// x^e by squaring: exact as long as the exact power fits the significand.
Extended power(Extended x, std::uint32_t e) {
  Extended result = 1;
  for (; e > 0; e >>= 1) {
    if (e & 1) result = result * x;
    if (e > 1) x = x * x;
  }
  return result;
}

Extended normalOrZero(Extended x) { return x < leastNormal ? Extended(0) : x; }

std::string decimalText(std::int64_t k) { return std::to_string(k); }

}  // namespace

Extended binomialTerm(std::uint16_t n, std::uint16_t k, Extended p) {
  const Extended q = 1 - p;
  std::uint32_t m, r;
  Extended f;
  if (n - k > k) {
    m = static_cast<std::uint32_t>(n - k);
    r = k;
    f = q;
  } else {
    m = k;
    r = static_cast<std::uint32_t>(n - k);
    f = p;
  }
  // Each step pairs one factor (m+i)/i of C(n,r) with one p and one q, so
  // the running product stays in the extended range (at most about
  // 2^16082 for n = 65534); C(n,r) or the powers alone would leave it. The
  // leftover power of the larger side's probability only makes it smaller.
  Extended result = 1;
  std::uint32_t i = 1;
  if (p == half) {
    // p = q = 1/2: the two factors of a step only take 2 from the exponent,
    // exactly. Taken together for eight steps as 2^-16, each rounded step
    // in between rounds the same product scaled by a power of two, so the
    // result is the same to the last bit, with two multiplications fewer a
    // step. The product stays far below the range's end here; should it
    // come near, the steps go on one by one.
    while (i + 7 <= r && result < scaledStepsLimit) {
      result = timesRatios(result, m, i, i + 7) * scaleOfEightSteps;
      i += 8;
    }
  }
  for (; i <= r; ++i) result = timesRatios(result, m, i, i) * p * q;
  for (std::uint32_t j = 1; j <= m - r; ++j) result = result * f;
  return result;
}

BinomialDistribution binomialDistribution(std::uint16_t n, Extended p) {
  const Extended q = 1 - p;
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  BinomialDistribution d{std::vector<Extended>(size, 0), std::vector<Extended>(size, 0),
                         std::vector<Extended>(size, 0)};
  std::vector<Extended>& b = d.point;
  // The start: q^n = P(X = 0) where it is a normal value, otherwise the term
  // at the mean. From there each term follows from its neighbour with one
  // rounding in the last division: where p and q have few bits and the
  // terms are exact, they stay exact.
  std::uint16_t start = 0;
  if (static_cast<Extended>(n) * naturalLog(q) > normalPowerLimit) {
    b[0] = power(q, n);
  } else {
    start = static_cast<std::uint16_t>(std::clamp(roundToInteger(static_cast<Extended>(n) * p), 0, int{n}));
    b[start] = binomialTerm(n, start, p);
  }
  for (std::uint32_t k = start; k < n; ++k)
    b[k + 1] = (b[k] * static_cast<Extended>(n - k) * p) / (static_cast<Extended>(k + 1) * q);
  for (std::uint32_t k = start; k > 0; --k)
    b[k - 1] = (b[k] * static_cast<Extended>(k) * q) / (static_cast<Extended>(n - k + 1) * p);
  // Each tail summed from its far end, the small terms first.
  Extended sum = 0;
  for (std::size_t k = 0; k < size; ++k) d.atMost[k] = sum = sum + b[k];
  sum = 0;
  for (std::size_t k = size; k-- > 0;) d.atLeast[k] = sum = sum + b[k];
  // The subnormal terms count in the sums; below the normal range the values
  // themselves are 0.
  for (std::vector<Extended>* values : {&d.point, &d.atMost, &d.atLeast})
    for (Extended& value : *values) value = normalOrZero(value);
  return d;
}

RejectionRegion rejectionRegion(const BinomialDistribution& d, TestSide side, Extended alpha) {
  RejectionRegion region;
  region.side = side;
  const Extended level = side == TestSide::twoSided ? alpha / 2 : alpha;
  const std::size_t size = d.point.size();
  region.lowestTail = d.atMost.front();
  region.highestTail = d.atLeast.back();
  // Both tails only fall towards their far end: the region is a run of k
  // from that end.
  if (side != TestSide::left) {
    for (std::size_t k = size; k-- > 0 && d.atLeast[k] <= level;) region.upper = static_cast<std::uint16_t>(k);
    if (region.upper) region.upperProbability = d.atLeast[*region.upper];
  }
  if (side != TestSide::right) {
    for (std::size_t k = 0; k < size && d.atMost[k] <= level; ++k) region.lower = static_cast<std::uint16_t>(k);
    if (region.lower) region.lowerProbability = d.atMost[*region.lower];
  }
  return region;
}

const OptionDefinition testOption{"test",
                                  OptionDefinition::Value::required,
                                  OptionDefinition::Kind::choice,
                                  "SEITE",
                                  "Test von H0: p = P, rechts, links oder beidseitig",
                                  false,
                                  sideNames};
const OptionDefinition alphaOption{"alpha", OptionDefinition::Value::required, OptionDefinition::Kind::text, "A",
                                   "Signifikanzniveau des Tests, echt zwischen 0 und 1 (0.05)"};

TestChoice testChoice(const Arguments& arguments, std::string_view program, TextWriter& err) {
  TestChoice choice;
  const auto side = arguments.value("test");
  const auto alpha = arguments.value("alpha");
  if (!side) {
    if (alpha) {
      err << program << ": --alpha gilt nur mit --test.\n";
      choice.exitCode = 2;
    }
    return choice;
  }
  TestRequest request;
  request.side = *side == sideNames[0] ? TestSide::right : *side == sideNames[1] ? TestSide::left : TestSide::twoSided;
  request.alphaText = std::string(alpha.value_or("0.05"));
  const std::optional<Extended> level = strictProbability(request.alphaText);
  if (!level) {
    err << program << ": --alpha muß eine Zahl echt zwischen 0 und 1 sein, nicht \"" << request.alphaText
        << "\".\n";
    choice.exitCode = 2;
    return choice;
  }
  request.alpha = *level;
  choice.request = request;
  return choice;
}

std::optional<Extended> strictProbability(std::string_view text) {
  const Text token = fromUtf8(text);
  if (!isRealSyntax(token)) return std::nullopt;
  const Extended value = realValue(token);
  if (!isFiniteReal(value) || !(value > 0 && value < 1)) return std::nullopt;
  return value;
}

Extended regionProbabilityUnder(const RejectionRegion& region, const BinomialDistribution& distribution) {
  Extended probability = 0;
  if (region.lower) probability += distribution.atMost[*region.lower];
  if (region.upper) probability += distribution.atLeast[*region.upper];
  return probability;
}

std::string probabilityText(Extended value) {
  if (value != 0 && value < 0.0001L) return significantDigits(value, 4, '.');
  return toUtf8(realToText(value, 0, 4));
}

// Appends the pieces to `text`: one call in place of a chain of
// concatenations, each of which the compiler writes out anew.
void append(std::string& text, std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) text.append(piece);
}

// "X <= 5", then `between`, then "X >= 15"; empty for an empty region.
std::string criticalValues(const RejectionRegion& region, std::string_view between) {
  std::string text;
  if (region.lower) append(text, {"X <= ", decimalText(*region.lower)});
  if (region.lower && region.upper) text.append(between);
  if (region.upper) append(text, {"X >= ", decimalText(*region.upper)});
  return text;
}

std::string regionText(const RejectionRegion& region) {
  const std::string text = criticalValues(region, " oder ");
  return text.empty() ? "leer" : text;
}

std::string regionLines(const RejectionRegion& region, const TestRequest& test, std::uint16_t n) {
  const bool twoSided = test.side == TestSide::twoSided;
  const std::string level = twoSided ? probabilityText(test.alpha / 2) : test.alphaText;
  const char* const sideText[] = {"rechtsseitig", "linksseitig", "beidseitig"};
  std::string lines;
  lines += "Test: ";
  if (!test.hypothesisText.empty()) append(lines, {"H0: p = ", test.hypothesisText, ", "});
  append(lines, {sideText[static_cast<int>(test.side)], ", Signifikanzniveau ", test.alphaText});
  if (twoSided) append(lines, {" (je Seite ", level, ")"});
  append(lines, {"\nAblehnungsbereich: ", regionText(region)});
  // Each side tested: its part of the region with its probability, or the
  // tail at its end that is already above the level.
  std::string critical;
  int values = 0;
  for (const bool lower : {true, false}) {
    if (test.side == (lower ? TestSide::right : TestSide::left)) continue;
    const std::optional<std::uint16_t>& k = lower ? region.lower : region.upper;
    const std::string_view relation = lower ? "<=" : ">=";
    lines += ", ";
    if (k) {
      const std::string value = decimalText(*k);
      append(lines, {"P(X ", relation, " ", value, ") = ",
                     probabilityText(lower ? region.lowerProbability : region.upperProbability), " <= ", level});
      append(critical, {values++ > 0 ? " und " : "", value});
    } else {
      if (twoSided) lines += lower ? "links leer: " : "rechts leer: ";
      append(lines, {"schon P(X ", relation, " ", decimalText(lower ? 0 : n), ") = ",
                     probabilityText(lower ? region.lowestTail : region.highestTail), " > ", level});
    }
  }
  lines += '\n';
  if (values == 2)
    append(lines, {"Wahrscheinlichkeit des Ablehnungsbereichs: ", probabilityText(region.probability()), "\n"});
  append(lines, {values == 2 ? "Kritische Werte: " : "Kritischer Wert: ", values == 0 ? "keiner" : critical, "\n"});
  return lines;
}

std::string regionLegend(const RejectionRegion& region) {
  if (region.empty()) return "Ablehnungsbereich leer";
  std::string text = "Ablehnungsbereich ";
  append(text, {criticalValues(region, ", "), ": P = ", probabilityText(region.probability())});
  return text;
}

}  // namespace common
