// stichsim N P ANZAHL: the printed report of one run, repeatable from a
// seed, and the successes as CSV.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/binomial_test.h"
#include "common/csv_writer.h"
#include "common/testing/binomial_reference.h"
#include "common/testing/command_line_run.h"
#include "stichsim/tests/harness.h"

namespace stichsim::testing {
namespace {

using common::testing::runCommandLine;

// Splits at line feeds and leaves them out; a carriage return before one stays in the line, which
// the CSV checks rely on. Empty text gives no lines.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  // Text that ends in an unfinished line leaves start short of the size, and that line would be
  // missing from the result.
  EXPECT_EQ(start, text.size()) << "the output ends with a line end";
  return lines;
}

// The successes of samples 1, 2, 3, ... as the report shows them.
std::vector<int> successesOf(const std::vector<std::string>& lines) {
  // Sample i stands at index i - 1 because the report prints the two detailed samples before the
  // count lines. The report holds both even when ANZAHL is 0 or 1, so more entries can come back
  // than samples were asked for.
  std::vector<int> successes;
  const std::string detailed = "    Anzahl Erfolge (=1) : ";
  for (const std::string& line : lines) {
    if (line.rfind(detailed, 0) == 0) successes.push_back(std::stoi(line.substr(detailed.size())));
    if (isCountLine(line))
      for (int k : countsOf(line)) successes.push_back(k);
  }
  return successes;
}

TEST(CommandLine, TheSameSeedGivesTheSameReportAnotherSeedOtherSamples) {
  const auto first = runCommandLine<Stichsim>(commandLineDefinition, {"20", "0.5", "100", "--seed", "7"});
  // This run also differs in how the option is written and where it stands, so equal output shows
  // that neither matters.
  const auto again = runCommandLine<Stichsim>(commandLineDefinition, {"--seed=7", "20", "0.5", "100"});
  const auto other = runCommandLine<Stichsim>(commandLineDefinition, {"20", "0.5", "100", "--seed", "8"});
  ASSERT_EQ(first.code, 0);
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out, again.out);
  const std::vector<int> samples = successesOf(linesOf(first.out));
  ASSERT_EQ(samples.size(), 100u);
  EXPECT_NE(successesOf(linesOf(other.out)), samples);
  // The phases draw from different streams: the counts do not repeat the
  // detailed samples.
  EXPECT_NE(std::vector<int>(samples.begin() + 2, samples.begin() + 22),
            std::vector<int>(samples.begin(), samples.begin() + 20));
  // Without a seed two runs differ.
  EXPECT_NE(runCommandLine<Stichsim>(commandLineDefinition, {"20", "0.5", "100"}).out,
            runCommandLine<Stichsim>(commandLineDefinition, {"20", "0.5", "100"}).out);
}

// The seed fixes the samples for every machine: xoshiro256** on 64-bit
// integers and a uniform real that is exact in the extended real.
TEST(CommandLine, SeedSevenGivesTheseSamples) {
  const auto run = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "7", "20", "0.5", "4"});
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_GE(lines.size(), 13u);
  // With n = 20 the draws fit one line: indices 0 to 4 are the header, 5 to 8 sample 1 (number,
  // draws, successes, blank), 9 to 12 sample 2, 13 the separator and 14 the counts of samples 3
  // and 4.
  EXPECT_EQ(lines[6], "01110000001010101001");
  EXPECT_EQ(lines[10], "00100111011010011011");
  // The remainder of the list is printed as it stands, with the comma and blank behind its last
  // entry.
  EXPECT_EQ(lines.back(), "11, 14, ");
}

// With --seed the dialog prints the very report of the command line: the
// same header, the same two detailed samples, the same counts.
TEST(CommandLine, TheDialogWithTheSeedPrintsTheSameReport) {
  const char* const args[] = {"stichsim", "--seed", "7"};
  common::TextWriter out, err;
  const common::ParsedArguments parsed = common::parseArguments(3, args, commandLineDefinition, out, err);
  ASSERT_FALSE(parsed.exitCode.has_value());
  ASSERT_FALSE(parsed.arguments.commandLineMode());
  // The last key declines another run. The counted lines, 8 for the detailed samples, 1 separator
  // and at most 6 of counts, stay well below the printer's 55, so no page break adds a second
  // header, which the command line's report would not have.
  Harness h(dialogKeys("20", "0.5", "100", "D", "p = 0.5", "p > 0.5", "5 %") + "n");
  // The seed must be in place before the run, since each phase reads it when it starts.
  h.program.takeDialogOptions(parsed.arguments);
  ASSERT_EQ(h.run(), 0);
  std::string printed;
  for (const std::string& line : printedLines(h.printed())) printed += line + "\n";

  const auto run = runCommandLine<Stichsim>(commandLineDefinition, {"--ho", "p = 0.5", "--h1", "p > 0.5", "--niveau",
                                                                    "5 %", "--seed", "7", "20", "0.5", "100"});
  EXPECT_EQ(run.out, printed);
}

TEST(CommandLine, ReportHasOneHeaderAndLinesCutAtThePrinterWidth) {
  // At n = 250 and p = 0.5 nearly every count has three digits and takes five characters with its
  // comma and blank. About 14 fill a line of 70, so the 2998 counts need more than 200 lines.
  const auto run = runCommandLine<Stichsim>(
      commandLineDefinition, {"--ho", "eine lange Hypothese", "--h1", "p\t> 0.5", "250", "0.5", "3000", "--seed", "1"});
  ASSERT_EQ(run.code, 0);
  const std::vector<std::string> lines = linesOf(run.out);
  EXPECT_EQ(lines[0], "                   H y p o t h e s e n t e s t ");
  // Labels as the dialog takes them: the first 10 printable characters.
  EXPECT_EQ(lines[1], "                   Ho: eine lange    H1: p> 0.5    Signifikanzniveau: ");
  EXPECT_EQ(lines[3], "    3000 Stichproben-Simulationen für n =   250 und \"wahres\" p = 0.5000");
  int headers = 0;
  std::size_t countLines = 0;
  for (const std::string& line : lines) {
    headers += line == lines[0];
    if (isCountLine(line)) {
      ++countLines;
      // A cut at width 70 takes 67 to 71 characters: the comma is at most the 70th, the blank
      // behind it the 71st.
      EXPECT_LE(line.size(), 71u) << line;
      // The addresses are compared, not the texts: the last line alone may be short, being what
      // the cuts left over.
      if (&line != &lines.back()) {
        EXPECT_GE(line.size(), 67u) << line;
      }
    }
  }
  EXPECT_EQ(headers, 1);
  EXPECT_GT(countLines, 55u) << "more than a printer page, without a break";
  EXPECT_EQ(successesOf(lines).size(), 3000u);
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

TEST(CommandLine, CsvHasOneRowPerSample) {
  // The counts below 2 matter because samples 1 and 2 are drawn in any case: the CSV must still
  // hold no more samples than were asked for.
  for (const char* count : {"0", "1", "2", "3", "500"}) {
    const auto text = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "3", "30", "0.2", count});
    const auto csv = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "3", "--csv", "30", "0.2", count});
    ASSERT_EQ(csv.code, 0);
    const std::vector<std::string> rows = linesOf(csv.out);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(std::stoi(count)) + 1) << count;
    EXPECT_EQ(rows[0], "nr,erfolge\r");
    // The text report of the same seed is the reference. For a count of 1 it shows a second
    // sample, which the loop does not reach because it goes by the CSV rows.
    std::vector<int> successes = successesOf(linesOf(text.out));
    for (std::size_t i = 1; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], std::to_string(i) + "," + std::to_string(successes[i - 1]) + "\r");
  }
  const auto german = runCommandLine<Stichsim>(commandLineDefinition, {"--csv=de", "--seed", "3", "30", "0.2", "2"});
  EXPECT_EQ(linesOf(german.out)[0], "nr;erfolge\r");
}

// With --test the report is the same, and the lines after it count the
// seeded samples whose successes fall into the region.
TEST(CommandLine, TheSamplesInTheRegionAreCountedFromTheSeededSamples) {
  struct Case {
    const char* n;
    const char* p;
    const char* count;
    const char* side;
    const char* alpha;
    common::TestSide testSide;
  };
  const Case cases[] = {
      {"50", "0.5", "200", "rechts", "0.05", common::TestSide::right},
      {"50", "0.5", "2000", "beidseitig", "0.1", common::TestSide::twoSided},
      {"20", "0.3", "1000", "links", "0.2", common::TestSide::left},
      {"250", "0.9", "500", "beidseitig", "0.05", common::TestSide::twoSided},
      {"30", "0.5", "1", "rechts", "0.3", common::TestSide::right},
      {"30", "0.5", "0", "rechts", "0.3", common::TestSide::right},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.n) + " " + c.p + " " + c.count + " " + c.side;
    const auto plain = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "11", c.n, c.p, c.count});
    const auto tested = runCommandLine<Stichsim>(
        commandLineDefinition, {"--seed", "11", "--test", c.side, "--alpha", c.alpha, c.n, c.p, c.count});
    ASSERT_EQ(tested.code, 0) << what;
    ASSERT_EQ(tested.out.substr(0, plain.out.size()), plain.out) << what;
    const int n = std::stoi(c.n), samples = std::stoi(c.count);
    const common::RejectionRegion region = common::rejectionRegion(
        common::binomialDistribution(static_cast<std::uint16_t>(n), common::decimalToExtended(c.p)), c.testSide,
        common::decimalToExtended(c.alpha));
    // The expected text below is the one for a region that exists, so a case with an empty region
    // would be compared with the wrong sentence.
    ASSERT_FALSE(region.empty()) << what;
    const std::vector<int> successes = successesOf(linesOf(plain.out));
    int inRegion = 0;
    // Stops at ANZAHL, not at the size of successes: with 0 or 1 samples asked for, the report
    // still shows two, and the extra ones must not count.
    for (int i = 0; i < samples; ++i) inRegion += region.contains(successes[static_cast<std::size_t>(i)]) ? 1 : 0;
    std::string expected = "Stichproben im Ablehnungsbereich: " + std::to_string(inRegion) + " von " + c.count;
    // No share is expected for 0 samples, where it would be a division by zero.
    if (samples > 0) {
      char share[16];
      std::snprintf(share, sizeof share, "%.4f", static_cast<double>(inRegion) / samples);
      expected += std::string(", Anteil ") + share;
    }
    const std::vector<std::string> lines = linesOf(tested.out);
    EXPECT_EQ(lines.back(), expected) << what;
    EXPECT_EQ(tested.out.substr(plain.out.size()),
              "\n" +
                  common::regionLines(region, {c.testSide, common::decimalToExtended(c.alpha), c.alpha, c.p},
                                      static_cast<std::uint16_t>(n)) +
                  "Fehler 1. Art bei \"wahrem\" p = " + c.p + ": P(" + common::regionText(region) +
                  ") = " + common::probabilityText(region.probability()) + "\n" + expected + "\n")
        << what;
  }
}

// With --p0 the region comes from B(n, p0), as the exact reference has it;
// beside it stands its probability under the simulated p (the power, or the
// chance of a type I error when p0 is that p), and the count of the seeded
// samples in it.
TEST(CommandLine, TheRegionOfH0sPAndItsProbabilityUnderTheSimulatedP) {
#ifndef BINOMIAL_REFERENCE_AVAILABLE
  GTEST_SKIP() << "no 113-bit reference on this platform";
#else
  struct Case {
    const char* n;
    const char* p;
    const char* p0;
    const char* side;
    const char* alpha;
    common::TestSide testSide;
    const char* name;  // of the region's probability under p
  };
  const Case cases[] = {
      {"50", "0.6", "0.5", "rechts", "0.05", common::TestSide::right, "Teststärke"},
      {"50", "0.4", "0.5", "beidseitig", "0.05", common::TestSide::twoSided, "Teststärke"},
      {"20", "0.3", "0.5", "links", "0.1", common::TestSide::left, "Teststärke"},
      {"250", "0.9", "0.85", "rechts", "0.01", common::TestSide::right, "Teststärke"},
      // The level exactly at P(X >= 4) = 1/16 under p0 = 1/2: X = 4 is in
      // the region; its power at p = 3/4 is 3^4/4^4.
      {"4", "0.75", "0.5", "rechts", "0.0625", common::TestSide::right, "Teststärke"},
      // H0's p the simulated one, written otherwise: a type I error.
      {"100", "0.5", "0.50", "rechts", "0.05", common::TestSide::right, "Fehler 1. Art"},
      // H0's p beyond the simulated one on the side tested.
      {"60", "0.5", "0.55", "links", "0.05", common::TestSide::left, "Teststärke"},
      // No region: already P(X >= 5) > 0.05 under p0 = 0.9.
      {"5", "0.6", "0.9", "rechts", "0.05", common::TestSide::right, "Teststärke"},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.n) + " " + c.p + " p0 " + c.p0 + " " + c.side;
    const auto plain = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "5", c.n, c.p, "3000"});
    const auto tested = runCommandLine<Stichsim>(
        commandLineDefinition, {"--seed", "5", "--test", c.side, "--alpha", c.alpha, "--p0", c.p0, c.n, c.p, "3000"});
    ASSERT_EQ(tested.code, 0) << what << tested.err;
    ASSERT_EQ(tested.out.substr(0, plain.out.size()), plain.out) << what;
    const int n = std::stoi(c.n);
    const auto alpha = static_cast<long double>(common::decimalToExtended(c.alpha));
    const common::testing::ExpectedRegion expected = common::testing::referenceRegion(
        common::testing::reference(n, common::decimalToExtended(c.p0)), c.testSide, alpha);
    // The + 1 skips the blank line between the report and the test's lines, so index 0 is the line
    // naming H0.
    const std::vector<std::string> lines = linesOf(tested.out.substr(plain.out.size() + 1));
    ASSERT_GE(lines.size(), 5u) << what;

    // The region, from the lines' critical values.
    std::string region;
    // A side without a critical value is left out. With neither side the text stays empty, and the
    // checks below take that as the sign of an empty region.
    if (expected.lower) region = "X <= " + std::to_string(*expected.lower);
    if (expected.lower && expected.upper) region += " oder ";
    if (expected.upper) region += "X >= " + std::to_string(*expected.upper);
    // The comma ends the match, so p0 must appear exactly as typed: 0.50 stays 0.50 although it
    // equals 0.5.
    EXPECT_EQ(lines[0].rfind(std::string("Test: H0: p = ") + c.p0 + ", ", 0), 0u) << what << "\n" << lines[0];
    EXPECT_EQ(lines[1].rfind("Ablehnungsbereich: " + (region.empty() ? std::string("leer") : region), 0), 0u)
        << what << "\n"
        << lines[1];

    // Its probability under p, against the reference's exact sum.
    const common::testing::Reference underP = common::testing::reference(n, common::decimalToExtended(c.p));
    // Sums the tails under p of the region found under p0; a side that does not exist adds
    // nothing. For n = 4, X >= 4 and p = 0.75 the result is 81/256, printed as 0.3164.
    common::testing::Wide power = 0;
    if (expected.lower) power += underP.atMost[*expected.lower];
    if (expected.upper) power += underP.atLeast[*expected.upper];
    const std::string& powerLine = lines[lines.size() - 2];
    const std::string head = std::string(c.name) + " bei \"wahrem\" p = " + c.p + ": ";
    ASSERT_EQ(powerLine.rfind(head, 0), 0u) << what << "\n" << powerLine;
    // For n = 5 and p0 = 0.9 even P(X >= 5) = 0.9^5 = 0.59 exceeds the level 0.05, so the region
    // is empty and a fixed sentence replaces the probability.
    if (region.empty()) {
      EXPECT_EQ(powerLine, head + "0, der Ablehnungsbereich ist leer");
    } else {
      const std::string prefix = head + "P(" + region + ") = ";
      ASSERT_EQ(powerLine.rfind(prefix, 0), 0u) << what << "\n" << powerLine;
      // The line shows four decimals, so it may be off by half a unit of the fourth, 0.00005; the
      // 1e-12 allows for rounding in double.
      EXPECT_NEAR(std::stod(powerLine.substr(prefix.size())), static_cast<double>(power), 0.00005 + 1e-12) << what;
    }

    // The seeded samples in it.
    const std::vector<int> successes = successesOf(linesOf(plain.out));
    ASSERT_EQ(successes.size(), 3000u);
    int inRegion = 0;
    // Membership is judged by the reference's critical values, and both limits belong to the
    // region.
    for (int k : successes)
      inRegion += (expected.lower && k <= *expected.lower) || (expected.upper && k >= *expected.upper);
    char share[16];
    std::snprintf(share, sizeof share, "%.4f", inRegion / 3000.0);
    EXPECT_EQ(lines.back(),
              "Stichproben im Ablehnungsbereich: " + std::to_string(inRegion) + " von 3000, Anteil " + share)
        << what;
  }
#endif
}

TEST(CommandLine, RefusedOperandsNameTheOperandAndItsRange) {
  struct Refusal {
    std::vector<const char*> args;
    const char* message;
  };
  // Values next to a limit show that the range is checked before any narrowing: 65536 cut to 16
  // bits would be 0 and pass. -0.5 and -1 must reach the operand's range check although they begin
  // like an option, and 0,5 is refused because a decimal comma is not accepted.
  const Refusal refusals[] = {
      {{"0", "0.5", "10"}, "stichsim: N muß eine ganze Zahl von 1 bis 250 sein, nicht \"0\".\n"},
      {{"251", "0.5", "10"}, "stichsim: N muß eine ganze Zahl von 1 bis 250 sein, nicht \"251\".\n"},
      {{"20", "1.5", "10"}, "stichsim: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"1.5\".\n"},
      {{"20", "-0.5", "10"}, "stichsim: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"-0.5\".\n"},
      {{"20", "0.5", "65536"}, "stichsim: ANZAHL muß eine ganze Zahl von 0 bis 65535 sein, nicht \"65536\".\n"},
      {{"20", "0.5", "-1"}, "stichsim: ANZAHL muß eine ganze Zahl von 0 bis 65535 sein, nicht \"-1\".\n"},
      {{"20", "0.5", "viele"}, "stichsim: ANZAHL muß eine ganze Zahl von 0 bis 65535 sein, nicht \"viele\".\n"},
      {{"--seed", "-1", "20", "0.5", "10"},
       "stichsim: --seed braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht \"-1\" (Hilfe mit --help)\n"},
      {{"--test", "rechts", "--p0", "1", "20", "0.5", "10"},
       "stichsim: --p0 muß eine Zahl echt zwischen 0 und 1 sein, nicht \"1\".\n"},
      {{"--test", "links", "--p0=0,5", "20", "0.5", "10"},
       "stichsim: --p0 muß eine Zahl echt zwischen 0 und 1 sein, nicht \"0,5\".\n"},
      {{"--test", "links", "--p0", "0", "20", "0.5", "10"},
       "stichsim: --p0 muß eine Zahl echt zwischen 0 und 1 sein, nicht \"0\".\n"},
      {{"--p0", "0.4", "20", "0.5", "10"}, "stichsim: --p0 gilt nur mit --test.\n"},
      {{"--seed=18446744073709551616", "20", "0.5", "10"},
       "stichsim: --seed braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht \"18446744073709551616\" "
       "(Hilfe mit --help)\n"},
  };
  for (const Refusal& r : refusals) {
    const auto run = runCommandLine<Stichsim>(commandLineDefinition, r.args);
    EXPECT_EQ(run.code, 2) << r.message;
    EXPECT_EQ(run.err, r.message);
    // Nothing may reach standard output, so the operands have to be checked before the report
    // starts.
    EXPECT_EQ(run.out, "");
  }
  // The largest 64-bit value, 2^64 - 1, is accepted where 2^64 above is refused; n = 1 is the
  // smallest N as well.
  EXPECT_EQ(runCommandLine<Stichsim>(commandLineDefinition, {"--seed=18446744073709551615", "1", "0.5", "3"}).code, 0);
}

}  // namespace
}  // namespace stichsim::testing
