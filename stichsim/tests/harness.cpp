/*
 * Builds the key scripts that drive a run and turns what the run left on screen or printer back
 * into values a test can compare. A script goes in through the Harness constructor; afterwards
 * printed text is split into lines, lines of counts are picked out, and their numbers can be held
 * against a replay from the same seed.
 */
#include "stichsim/tests/harness.h"

#include <cstdio>

namespace stichsim::testing {

std::string dialogKeys(std::string_view n, std::string_view p, std::string_view count, std::string_view device,
                       std::string_view h0, std::string_view h1, std::string_view level) {
  std::string keys;
  for (std::string_view answer : {h0, h1, level, n, p, count}) {
    keys += answer;
    keys += '\r';
  }
  keys += device;
  keys += '\r';
  // Only an exact "D" gets the extra answer to the printer question; other device strings must
  // bring their own.
  if (device == "D") keys += "j\r";
  return keys;
}

std::string Harness::row(int y) const { return common::testing::rowText(console.screen(), y); }

std::string Harness::attributeRuns(int y) const { return common::testing::attributeRuns(console.screen(), y); }

void Harness::watchPageBreaks() {
  // Takes over the single key hook, replacing a handler set earlier, and captures this Harness,
  // which must therefore stay in place.
  keys.onKey = [this] {
    if (row(24).find("Bitte Taste drücken") != std::string::npos) pageBreakScreens.push_back(screenText());
  };
}

std::vector<std::string> printedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  // An unfinished last line is kept, but a final CR LF adds no empty one.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool isCountLine(std::string_view line) {
  if (line.size() < 3 || line.substr(line.size() - 2) != ", ") return false;
  bool digitSeen = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c >= '0' && c <= '9') {
      digitSeen = true;
    } else if (c == ',' && digitSeen && i + 1 < line.size() && line[i + 1] == ' ') {
      // Demands new digits before the next comma, so "7, , " is refused.
      digitSeen = false;
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::vector<int> countsOf(std::string_view line) {
  std::vector<int> counts;
  int value = 0;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else if (c == ',') {
      // The comma stores the number, so "12, 7," gives 12 and 7 even without the final blank,
      // while digits after the last comma are dropped.
      counts.push_back(value);
      value = 0;
    }
  }
  return counts;
}

}  // namespace stichsim::testing

namespace stichsim::testing {

std::vector<int> replaySuccesses(std::uint64_t seed, int n, long double p, int samples) {
  common::Random random;
  random.seed(seed);
  std::vector<int> successes;
  for (int s = 0; s < samples; ++s) {
    int k = 0;
    for (int draw = 0; draw < n; ++draw)
      if (random.uniformReal() < p) ++k;
    successes.push_back(k);
  }
  return successes;
}

}  // namespace stichsim::testing
