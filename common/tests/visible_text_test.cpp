/*
 * Runs visibleText on a table of raw inputs, then checks the same notation end to end:
 * parseArguments gets hostile arguments, and the refusal it writes must match byte for byte. The
 * second test needs nothing but TextWriters without a sink, which keep the whole message for
 * comparison.
 */
#include "common/visible_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/arguments.h"
#include "common/text_writer.h"

namespace common {
namespace {

TEST(VisibleText, ControlCharactersInCaretNotationTheRestAsItIs) {
  // Literals are split where a hex digit follows a \x escape: in one piece, "\x9b2J" would take
  // the 2 into the escape.
  const struct {
    // Views carry their own length, so the case "a\0b" with length 3 keeps the NUL at which a C
    // string would end.
    std::string_view given, shown;
  } cases[] = {
      {"20", "20"},
      {"Größe € 😀", "Größe € 😀"},
      {"\x1b[2J\x1b]0;Titel\x07", "^[[2J^[]0;Titel^G"},
      {std::string_view("a\0b", 3), "a^@b"},
      {"Tab\tCR\rLF\nDEL\x7f", "Tab^ICR^MLF^JDEL^?"},
      // C1 controls as UTF-8: CSI (U+009B), NEL (U+0085).
      {"\xc2\x9b" "2J\xc2\x85", "M-^[2JM-^E"},
      // Bytes that are no UTF-8: a lone CSI byte, Latin-1, a cut sequence,
      // an overlong form and a surrogate.
      {"\x9b" "2J", "M-^[2J"},
      {"Gr\xf6\xdf" "e", "GrM-vM-_e"},
      {"\xe2\x82", "M-bM-^B"},
      {"\xc0\xaf", "M-@M-/"},
      {"\xed\xa0\x80", "M-mM- M-^@"},
  };
  for (const auto& c : cases) EXPECT_EQ(visibleText(c.given), c.shown) << c.shown;
  // keepLineEnds spares LF alone: the ESC in the same text still becomes ^[.
  EXPECT_EQ(visibleText("Zeile 1\nZeile\x1b 2", true), "Zeile 1\nZeile^[ 2");
}

// Every refusal that quotes the command line shows it made visible.
TEST(VisibleText, RefusedArgumentsAreQuotedVisibly) {
  static constexpr OptionDefinition options[] = {
      {"seed", OptionDefinition::Value::required, OptionDefinition::Kind::unsigned64, "S", "Startwert", true}};
  static constexpr OperandDefinition operands[] = {{"N", "eine Zahl"}};
  const CommandLineDefinition definition{"probe", "Probe.\n", options, operands, {}};
  const struct {
    std::vector<const char*> args;
    std::string err;
  } cases[] = {
      {{"--seed", "1\x1b[2J"},
       "probe: --seed braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht \"1^[[2J\" (Hilfe mit --help)\n"},
      {{"--\x1b[31mrot"}, "probe: unbekannte Option \"--^[[31mrot\" (Hilfe mit --help)\n"},
      {{"-\x9b"}, "probe: unbekannte Option \"-M-^[\" (Hilfe mit --help)\n"},
      {{"--version", "\x1b" "c"}, "probe: --version steht allein, nicht mit \"^[c\"\n"},
  };
  for (const auto& c : cases) {
    // The cases leave out the program name, which takes argv[0] here.
    std::vector<const char*> argv = {"probe"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    TextWriter out, err;
    const ParsedArguments parsed = parseArguments(static_cast<int>(argv.size()), argv.data(), definition, out, err);
    EXPECT_EQ(parsed.exitCode, 2) << c.err;
    EXPECT_EQ(err.text(), c.err);
  }
}

}  // namespace
}  // namespace common
