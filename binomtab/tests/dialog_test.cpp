// The parameter dialog: entry of n and p, refusals in place, the header
// texts, the repeat prompt and the end of the program.
#include <gtest/gtest.h>

#include "harness.h"

namespace binomtab::testing {
namespace {

const char* const nPrompt = "                                     n =";
const char* const pPrompt = "                                     p =";

// n is judged as typed: a number outside 1..65534 is asked for again in
// place (cursor back to column 42, the row cleared), never cut to 16 bits,
// so 70000 gives no table for 4464 and -2 none for 65534.
TEST(NumberOfTrials, OutOfRangeIsRefusedInPlace) {
  const char* const refused[] = {"70000", "-2", "0", "-1", "65535"};
  std::string keys;
  std::vector<std::size_t> entryStarts;
  for (const char* n : refused) {
    keys += std::string(n) + "\r";
    entryStarts.push_back(keys.size());
  }
  const std::size_t pStart = keys.size() + 6;  // behind "65534\r"
  keys = keys + runKeys("65534", "0.5", 'D', 40);
  Harness h(keys);
  EXPECT_EQ(h.run(), 0);
  ASSERT_GT(h.before.size(), pStart);
  for (std::size_t start : entryStarts) {
    const common::Screen& s = h.before[start];
    EXPECT_EQ(rowText(s, 8), nPrompt) << "before key " << start;
    EXPECT_EQ(rowText(s, 9), "") << "before key " << start;
    EXPECT_EQ(s.whereX(), 42);
    EXPECT_EQ(s.whereY(), 8);
  }
  const common::Screen& atP = h.before[pStart];
  EXPECT_EQ(rowText(atP, 8), std::string(nPrompt) + " 65534");
  EXPECT_EQ(rowText(atP, 10), pPrompt);
  EXPECT_EQ(atP.whereX(), 42);
  EXPECT_EQ(atP.whereY(), 10);
  EXPECT_EQ(h.program.n, 65534);
  EXPECT_EQ(h.program.nText.str(), U"65534");
  ASSERT_FALSE(h.printedLines().empty());
  EXPECT_EQ(h.printedLines()[0], tableHeader("65534", "0.5000")[0]);
}

TEST(SuccessProbability, OutsideTheOpenIntervalIsRefusedInPlace) {
  struct Case {
    const char* typed;
    const char* pText;
  };
  const Case accepted[] = {{"0.00001", "0.0000"}, {"0.99999", "1.0000"}, {"0.3", "0.3000"}, {"1E-1", "0.1000"}};
  for (const Case& c : accepted) {
    Harness h("20\r0\r1\r-0.5\r1.5\r" + runKeys("", c.typed, 'D', 5).substr(1));
    EXPECT_EQ(h.run(), 0) << c.typed;
    for (std::size_t start : {3u, 5u, 7u, 12u, 16u}) {
      const common::Screen& s = h.before[start];
      EXPECT_EQ(rowText(s, 10), pPrompt) << c.typed << " before key " << start;
      EXPECT_EQ(rowText(s, 11), "") << c.typed;
      EXPECT_EQ(s.whereX(), 42);
      EXPECT_EQ(s.whereY(), 10);
    }
    EXPECT_EQ(h.program.pText.str(), common::fromUtf8(c.pText)) << c.typed;
    ASSERT_FALSE(h.printedLines().empty()) << c.typed;
    EXPECT_EQ(h.printedLines()[0], tableHeader("   20", c.pText)[0]) << c.typed;
  }
}

// An empty line at the n prompt moves the entry one row down, and every
// later prompt with it.
TEST(NumberOfTrials, EmptyLineMovesTheEntryDown) {
  Harness h("\r" + runKeys("20", "0.5", 'B', 1));
  EXPECT_EQ(h.run(), 0);
  ASSERT_GT(h.before.size(), 8u);
  const common::Screen& atP = h.before[4];
  EXPECT_EQ(rowText(atP, 8), nPrompt);
  EXPECT_EQ(rowText(atP, 9), "20");
  EXPECT_EQ(rowText(atP, 11), pPrompt);
  EXPECT_EQ(atP.whereY(), 11);
  EXPECT_EQ(rowText(h.before[8], 14).substr(0, 28), "            Ausgabe auf dem ");
}

TEST(NumberOfTrials, NotANumberEndsWithError106) {
  Harness h("zwanzig\r");
  EXPECT_EQ(h.run(), 106);
  EXPECT_EQ(rowText(h.screen(), 9), "Runtime error 106 at 0001:0001.");
}

// J starts a new run from a cleared parameter screen with everything
// reset: a table ended by its closing rows must not end the next one early.
TEST(Repeat, AnotherRunStartsAfresh) {
  Harness h(runKeys("2", "0.00001", 'B', 0, 'j') + runKeys("1", "0.5", 'B', 0, 'N'));
  EXPECT_EQ(h.run(), 0);
  const std::size_t secondRun = runKeys("2", "0.00001", 'B', 0, 'j').size();
  ASSERT_EQ(h.before.size(), secondRun + runKeys("1", "0.5", 'B', 0).size());
  const common::Screen& atSecond = h.before[secondRun];
  EXPECT_EQ(rowText(atSecond, 1), "            *******************************************************");
  EXPECT_EQ(rowText(atSecond, 9), "");
  EXPECT_EQ(atSecond.whereY(), 8);
  EXPECT_EQ(rowText(h.screen(), 1), tableHeader("    1", "0.5000")[0]);
  EXPECT_EQ(rowSummary(rowText(h.screen(), 5)), "0 0.5000 0.5000");
  EXPECT_EQ(rowSummary(rowText(h.screen(), 6)), "1 0.5000 1.0000");
  EXPECT_EQ(rowText(h.screen(), 7), "");
  EXPECT_FALSE(h.program.tableDone);
}

// Only J and j run again; every other key ends the program with code 0.
TEST(Repeat, OtherKeysEnd) {
  for (const char* last : {"n", "\r", "{Esc}", "{F1}", "x"}) {
    Harness h(runKeys("1", "0.5", 'B', 0, ' ').substr(0, 8) + last + "ignored\r");
    EXPECT_EQ(h.run(), 0) << last;
    EXPECT_EQ(rowText(h.screen(), 24), "                   Eine weitere Binomialverteilung berechnen ? (J/N)") << last;
  }
}

}  // namespace
}  // namespace binomtab::testing
