/*
 * Turns what a scripted run left behind into values a test can compare: the text of the first
 * print job, screens with their attributes, and table rows in short form. tableRows builds on
 * printedLines, tableHeader and rowSummary, while expectScreen passes text and attributes
 * separately through expectText. Mismatches found here are non-fatal gtest expectations, so the
 * helper still returns and the test goes on.
 */
#include "harness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>

namespace binomtab::testing {

std::string Harness::printed() const {
  std::string text;
  if (printer.jobs.empty()) return text;
  const std::string& raw = printer.jobs[0]->text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    // Only a CR directly before LF is dropped; a lone CR stays in the text and shows up in the
    // comparison.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text.push_back(raw[i]);
  }
  return text;
}

std::vector<std::string> Harness::printedLines() const {
  std::vector<std::string> lines;
  if (printer.jobs.empty()) return lines;
  const std::string& raw = printer.jobs[0]->text;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = raw.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(raw.substr(start, end - start));
    start = end + 2;
  }
  // Text behind the last CR LF is not returned as a line, so this check is what reports it.
  EXPECT_EQ(start, raw.size()) << "printed stream does not end with CR LF";
  return lines;
}

std::string runKeys(std::string_view n, std::string_view p, char device, int pageKeys, char repeat) {
  std::string keys;
  keys.append(n).append("\r").append(p).append("\r");
  keys.push_back(device);
  keys.append("\r");
  if (device == 'D' || device == 'd') keys.append("j\r");
  // pageKeys must not be negative, as the cast would make it a huge count. "1000", "0.5", 'D', 2
  // gives 5 + 4 + 2 + 2 keys, two blanks and the repeat key, 16 in all.
  keys.append(static_cast<std::size_t>(pageKeys), ' ');
  keys.push_back(repeat);
  return keys;
}

namespace {

std::string fixturePath(const std::string& name) { return std::string(FIXTURE_DIR) + "/" + name; }

bool writingFixtures() { return std::getenv("BINOMTAB_WRITE_FIXTURES") != nullptr; }

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

void expectText(const std::string& text, const std::string& name) {
  const std::string path = fixturePath(name);
  // Writing comes before reading, so in this mode the text is compared with the file just written.
  if (writingFixtures()) writeFile(path, text);
  EXPECT_EQ(text, common::testing::readFixture(path)) << "fixture " << name;
}

void expectScreen(const common::Screen& screen, const std::string& name) {
  expectText(common::testing::screenToText(screen), name + ".txt");
  std::string attributes;
  for (int y = 1; y <= common::screenRows; ++y) {
    const std::string runs = attributeRuns(screen, y);
    if (runs != "07*80") attributes += std::to_string(y) + ": " + runs + "\n";
  }
  expectText(attributes, name + ".attr");
}

std::string rowSummary(const std::string& line) {
  if (line == std::string(28, ' ') + "........") return "elided";
  if (line == std::string(29, ' ') + "........") return "closing";
  static const std::regex row(R"( *(\d+) +(\d\.\d{4}) +(\d\.\d{4}))");
  std::smatch m;
  if (!std::regex_match(line, m, row)) return "?" + line;
  auto pad = [](const std::string& s, std::size_t width) { return std::string(width - s.size(), ' ') + s; };
  // The pattern accepts any spacing, so the line is rebuilt with widths 32, 12 and 12 to prove its
  // columns.
  if (line != pad(m[1].str(), 32) + pad(m[2].str(), 12) + pad(m[3].str(), 12)) return "?" + line;
  return m[1].str() + " " + m[2].str() + " " + m[3].str();
}

std::vector<std::string> tableHeader(std::string_view nText, std::string_view pText) {
  return {"                   Binomialverteilung für n = " + std::string(nText) + " und p = " + std::string(pText), "",
          "                               k    B(n,p;k)   F(n,p;k)  ",
          "                           ------------------------------- "};
}

std::vector<std::string> tableRows(const Harness& h, std::string_view nText, std::string_view pText) {
  const std::vector<std::string> header = tableHeader(nText, pText);
  const std::vector<std::string> lines = h.printedLines();
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < lines.size();) {
    if (lines[i] == header[0]) {
      // The length test must come first, or std::equal could read past the last line.
      EXPECT_TRUE(i + 4 <= lines.size() &&
                  std::equal(header.begin(), header.end(), lines.begin() + static_cast<long>(i)))
          << "header at line " << i;
      i += 4;
      continue;
    }
    rows.push_back(rowSummary(lines[i]));
    ++i;
  }
  return rows;
}

}  // namespace binomtab::testing
