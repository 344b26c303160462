/*
 * Checks parseArguments with two made-up programs: one without options or operands, reached
 * through call, and one with three options and two operands, reached through parse. Both helpers
 * put the program name in front and catch the two output streams as text. An empty exit code means
 * that the program should go on; 0 follows help or version, and 2 a refusal. The German messages
 * are compared literally, so a change of wording has to be made here too.
 */
#include "common/arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "common/errors.h"
#include "common/text_writer.h"

namespace common {
namespace {

struct Outcome {
  std::optional<int> code;
  std::string out, err;
};

// The vector has no null pointer at its end, so parseArguments must go by the count alone.
Outcome call(std::vector<const char*> args) {
  const CommandLineDefinition definition{"probe", "Probe.\n", {}, {}, {}};
  TextWriter out, err;
  args.insert(args.begin(), "probe");
  Outcome o;
  o.code = parseArguments(static_cast<int>(args.size()), args.data(), definition, out, err).exitCode;
  o.out = out.text();
  o.err = err.text();
  return o;
}

TEST(Arguments, NoneRunsTheProgram) { EXPECT_FALSE(call({}).code.has_value()); }

TEST(Arguments, HelpListsEveryOptionOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    auto help = call({option});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.empty());
    EXPECT_TRUE(help.out.starts_with("Aufruf: probe\n")) << help.out;
    // The leading newline and blanks tie each option to the start of its own line.
    for (const char* listed : {"\n  -h, --help ", "\n      --version "})
      EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " missing in\n" << help.out;
    EXPECT_TRUE(help.out.ends_with("man probe\n")) << help.out;
  }
}

TEST(Arguments, VersionNamesCopyrightAndLicence) {
  auto version = call({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.starts_with("probe " STATS_VERSION "\n")) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (c) 2026 "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("SPDX-License-Identifier: MIT"), std::string::npos) << version.out;
}

TEST(Arguments, AnythingElseIsRefusedWithOneLine) {
  // "--versio" shows that a shortened option is not completed. The one line names the first
  // argument in each case, even where "extra" is what makes the call wrong.
  for (auto args : {std::vector<const char*>{"-x"}, {"datei.txt"}, {"--help", "extra"}, {"--versio"}}) {
    auto o = call(args);
    EXPECT_EQ(o.code, 2) << args[0];
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(args[0]), std::string::npos);
  }
}

}  // namespace
}  // namespace common

namespace common {
namespace {

constexpr std::array<std::string_view, 1> dialects{"de"};
// csv and seed differ in the flag after the description: the tests below refuse --csv without
// operands but accept --seed 7 alone.
constexpr std::array<OptionDefinition, 3> probeOptions{{
    {"csv", OptionDefinition::Value::optional, OptionDefinition::Kind::choice, "de", "CSV", false, dialects},
    {"seed", OptionDefinition::Value::required, OptionDefinition::Kind::unsigned64, "S", "Startwert", true},
    {"ho", OptionDefinition::Value::required, OptionDefinition::Kind::text, "TEXT", "Hypothese"},
}};
constexpr std::array<OperandDefinition, 2> probeOperands{{{"N", "Anzahl"}, {"P", "Wahrscheinlichkeit"}}};
const CommandLineDefinition probe{"probe", "Probe.\n", probeOptions, probeOperands, "  probe 20 0.5\n"};

struct Parsed {
  std::optional<int> code;
  Arguments arguments;
  std::string out, err;
};

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "probe");
  TextWriter out, err;
  ParsedArguments p = parseArguments(static_cast<int>(args.size()), args.data(), probe, out, err);
  return {p.exitCode, std::move(p.arguments), out.text(), err.text()};
}

TEST(GnuArguments, OptionsAndOperandsInAnyOrder) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string_view> operands;
    std::optional<std::uint64_t> seed;
    std::optional<std::string_view> csv, ho;
  };
  // Among the rules pinned here: the last --seed wins, and the value given is the largest 64-bit
  // number; --csv without a value reads as "" and not as absent; --ho takes the next argument even
  // if it looks like an option, here "--csv".
  const Case cases[] = {
      {{"20", "0.5"}, {"20", "0.5"}, {}, {}, {}},
      {{"--seed", "7", "20", "0.5"}, {"20", "0.5"}, 7, {}, {}},
      {{"20", "--seed=7", "0.5", "--csv"}, {"20", "0.5"}, 7, "", {}},
      {{"--csv=de", "--seed", "1", "--seed", "18446744073709551615", "20", "0.5"},
       {"20", "0.5"},
       18446744073709551615ULL,
       "de",
       {}},
      // A negative number is an operand; after "--" everything is.
      {{"-5", "-.5"}, {"-5", "-.5"}, {}, {}, {}},
      {{"--ho", "--csv", "--", "--seed", "-x"}, {"--seed", "-x"}, {}, {}, "--csv"},
      {{"--ho=", "1", "2"}, {"1", "2"}, {}, {}, ""},
      {{"--seed", "7"}, {}, 7, {}, {}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    // Ends the test at the first refusal, since the comparisons below would then mean nothing.
    ASSERT_FALSE(p.code.has_value()) << p.err;
    EXPECT_EQ(p.arguments.operands(), c.operands);
    EXPECT_EQ(p.arguments.number("seed"), c.seed);
    EXPECT_EQ(p.arguments.value("csv"), c.csv);
    EXPECT_EQ(p.arguments.value("ho"), c.ho);
    // Operands alone decide the mode: --seed 7 by itself sets a seed but leaves it false.
    EXPECT_EQ(p.arguments.commandLineMode(), !c.operands.empty());
  }
}

TEST(GnuArguments, RefusalsTakeOneLineAndExitTwo) {
  struct Case {
    std::vector<const char*> args;
    const char* err;
  };
  // --csv= is refused although a bare --csv is allowed, because the empty value after = is not
  // among the dialects. Operands come all or none, so one or three of them give the usage line
  // instead of a message that starts with the program's name.
  const Case cases[] = {
      {{"--sed", "7"}, "probe: unbekannte Option \"--sed\" (Hilfe mit --help)\n"},
      {{"-s", "20", "0.5"}, "probe: unbekannte Option \"-s\" (Hilfe mit --help)\n"},
      {{"20", "0.5", "--seed"}, "probe: --seed braucht einen Wert S (Hilfe mit --help)\n"},
      {{"--seed", "x", "20", "0.5"},
       "probe: --seed braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht \"x\" (Hilfe mit --help)\n"},
      {{"--csv=en", "20", "0.5"}, "probe: unbekannter Wert \"en\" für --csv (Hilfe mit --help)\n"},
      {{"--csv=", "20", "0.5"}, "probe: unbekannter Wert \"\" für --csv (Hilfe mit --help)\n"},
      {{"--ho"}, "probe: --ho braucht einen Wert TEXT (Hilfe mit --help)\n"},
      {{"--csv"}, "probe: --csv gilt nur zusammen mit den Operanden (Hilfe mit --help)\n"},
      {{"20", "0.5", "--help"}, "probe: --help steht allein (Hilfe mit --help)\n"},
      {{"20"}, "Aufruf: probe [OPTION]... [N P]\n"},
      {{"1", "2", "3"}, "Aufruf: probe [OPTION]... [N P]\n"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_EQ(p.code, 2) << c.err;
    EXPECT_EQ(p.err, c.err);
    EXPECT_EQ(p.out, "");
  }
}

TEST(GnuArguments, HelpListsEveryOptionAndOperand) {
  const Parsed p = parse({"--help"});
  EXPECT_EQ(p.code, 0);
  // The blanks in these strings matter: the descriptions of options and operands start after 22
  // characters, whatever the length of the name before them. Square brackets mark a value that may
  // be left out.
  for (const char* line :
       {"\n      --csv[=de]      CSV\n", "\n      --seed S        Startwert\n", "\n      --ho TEXT       Hypothese\n",
        "\n  N                   Anzahl\n", "\n  P                   Wahrscheinlichkeit\n", "\n  -h, --help          ",
        "\n      --version       ", "\n      --              ", "Beispiele:\n  probe 20 0.5\n", "man probe\n"})
    EXPECT_NE(p.out.find(line), std::string::npos) << line;
}

TEST(GnuArguments, HelpThatCannotBeWrittenIsNoSuccess) {
  const char* const args[] = {"probe", "--help"};
  // A device that takes nothing: every write fails with ENOSPC.
  struct FullDevice : ByteSink {
    void write(std::string_view) override { throw RuntimeError(28, ErrorPlace::standardOutput); }
  } full;
  // The sink throws, and the failure has to come back as an exit code: an exception that escaped
  // parseArguments would fail the test as well. full is declared before the writer and so outlives
  // it.
  TextWriter broken(full), err;
  EXPECT_NE(parseArguments(2, args, probe, broken, err).exitCode, 0);
}

}  // namespace
}  // namespace common
