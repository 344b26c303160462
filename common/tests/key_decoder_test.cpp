#include "common/vt/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/vt/key_reader.h"

namespace common::vt {
namespace {

// Keys as readable text: "a", "#13" for controls, "@72" for a scan code,
// "^C" for Ctrl-Break, "U+FFFD" for characters beyond ASCII.
std::string describe(KeyDecoder& decoder) {
  std::string out;
  while (decoder.hasKey()) {
    const Key key = decoder.take();
    if (!out.empty()) out += ' ';
    switch (key.kind) {
      case Key::Kind::character:
        if (key.ch >= 0x20 && key.ch < 0x7F) {
          out += static_cast<char>(key.ch);
        } else if (key.ch < 0x20) {
          out += '#' + std::to_string(key.ch);
        } else {
          char hex[16];
          std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(key.ch));
          out += hex;
        }
        break;
      case Key::Kind::extended:
        out += '@' + std::to_string(key.scanCode);
        break;
      case Key::Kind::breakKey:
        out += "^C";
        break;
      case Key::Kind::endOfInput:
        out += "END";
        break;
    }
  }
  return out;
}

// Feeds the bytes, then lets the Esc timeout pass, as the reader does when
// no further byte comes.
std::string decode(std::string_view bytes, KeyDecoder::LineEnds lineEnds = KeyDecoder::LineEnds::terminal) {
  KeyDecoder decoder(lineEnds);
  decoder.feed(bytes);
  decoder.timeout();
  return describe(decoder);
}

struct Case {
  const char* bytes;
  const char* keys;
};

TEST(KeyDecoder, CharactersAndControlKeys) {
  const Case cases[] = {
      {"ab1", "a b 1"},
      {"\r", "#13"},
      {"\n", "#13"},
      {"\r\n", "#13 #13"},  // a terminal sends CR for Enter; LF is
                            // Ctrl-J, a second Enter
      {"\x7f", "#8"},
      {"\b", "#8"},
      {"\t", "#9"},
      {"\x03", "^C"},
      {"\x01z", "#1 z"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
  EXPECT_EQ(decode(std::string_view("\0x", 2)), "x") << "Ctrl-Space gives no #0 that would read as a scan code";
}

TEST(KeyDecoder, Utf8BecomesOneCharacter) {
  const Case cases[] = {
      {"\xC3\xA4", "U+00E4"},                               // ä
      {"\xC3\x9F", "U+00DF"},                               // ß
      {"\xE2\x82\xAC", "U+20AC"},                           // €
      {"\xF0\x9F\x98\x80", "U+1F600"},                      // emoji
      {"\xC3", "U+FFFD"},                                   // cut short at the end of the input
      {"\xC3x", "U+FFFD x"},                                // broken by an ASCII byte, which still counts
      {"\xC0\xAF", "U+FFFD U+FFFD"},                        // overlong
      {"\xE0\x80\x80", "U+FFFD U+FFFD U+FFFD"},             // overlong three-byte form
      {"\xED\xA0\x80", "U+FFFD U+FFFD U+FFFD"},             // surrogate
      {"\xF4\x90\x80\x80", "U+FFFD U+FFFD U+FFFD U+FFFD"},  // beyond U+10FFFF
      {"\xFF", "U+FFFD"},
      {"\xC2\x85", "U+0085"},  // a C1 control arrives as a character; the console never shows it
      {"\xC3\xA4\r", "U+00E4 #13"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << c.bytes;
}

TEST(KeyDecoder, Utf8SplitAcrossReadsIsOneCharacter) {
  KeyDecoder decoder;
  decoder.feed("\xE2");
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("\x82");
  EXPECT_FALSE(decoder.hasKey());
  decoder.feed("\xAC");
  EXPECT_EQ(describe(decoder), "U+20AC");
  EXPECT_FALSE(decoder.waiting());
}

TEST(KeyDecoder, FunctionAndCursorKeysGiveScanCodes) {
  const Case cases[] = {
      // xterm, VTE, Konsole, tmux: SS3 and CSI forms
      {"\x1bOP", "@59"},
      {"\x1bOQ", "@60"},
      {"\x1bOR", "@61"},
      {"\x1bOS", "@62"},
      {"\x1b[11~", "@59"},
      {"\x1b[12~", "@60"},
      {"\x1b[13~", "@61"},
      {"\x1b[14~", "@62"},
      {"\x1b[15~", "@63"},
      {"\x1b[17~", "@64"},
      {"\x1b[18~", "@65"},
      {"\x1b[19~", "@66"},
      {"\x1b[20~", "@67"},
      {"\x1b[21~", "@68"},
      {"\x1b[23~", "@133"},
      {"\x1b[24~", "@134"},
      {"\x1b[A", "@72"},
      {"\x1b[B", "@80"},
      {"\x1b[C", "@77"},
      {"\x1b[D", "@75"},
      {"\x1bOA", "@72"},
      {"\x1bOB", "@80"},
      {"\x1bOC", "@77"},
      {"\x1bOD", "@75"},
      {"\x1b[H", "@71"},
      {"\x1b[F", "@79"},
      {"\x1bOH", "@71"},
      {"\x1bOF", "@79"},
      {"\x1b[1~", "@71"},
      {"\x1b[2~", "@82"},
      {"\x1b[3~", "@83"},
      {"\x1b[4~", "@79"},
      {"\x1b[5~", "@73"},
      {"\x1b[6~", "@81"},
      {"\x1b[7~", "@71"},
      {"\x1b[8~", "@79"},
      // Linux console F1-F5
      {"\x1b[[A", "@59"},
      {"\x1b[[B", "@60"},
      {"\x1b[[C", "@61"},
      {"\x1b[[D", "@62"},
      {"\x1b[[E", "@63"},
      // with modifiers (Shift, Ctrl, Alt): the same key
      {"\x1b[1;5A", "@72"},
      {"\x1b[1;2D", "@75"},
      {"\x1b[1;3H", "@71"},
      {"\x1b[1;5P", "@59"},
      {"\x1b[5;5~", "@73"},
      {"\x1b[3;2~", "@83"},
      {"\x1b[15;2~", "@63"},
      {"\x1bO2P", "@59"},
      // rxvt's modified forms
      {"\x1b[2^", "@82"},
      {"\x1b[5$", "@73"},
      {"\x1b[3@", "@83"},
      {"\x1b[Z", "@15"},  // Shift-Tab
      // keypad in application mode
      {"\x1bOM", "#13"},
      {"\x1bOp", "0"},
      {"\x1bOy", "9"},
      {"\x1bOk", "+"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << (c.bytes + 1);
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const Case cases[] = {
      {"\x1b[99~x", "x"},
      {"\x1b[1;5Ex", "x"},                       // keypad centre
      {"\x1b[200~ab\x1b[201~", "a b"},           // bracketed paste marks
      {"\x1b[<0;12;5Mx", "x"},                   // SGR mouse report
      {"\x1b[M !!x", "x"},                       // X10 mouse report: button 1 at (1,1)
      {"\x1b[M#\xff\x80x", "x"},                 // X10 release at (223,96): raw bytes, no UTF-8
      {"\x1b[M`ab\x1b[Ma,+7", "7"},              // two wheel reports in a row
      {"\x1b[?1;2cx", "x"},                      // device attributes answer
      {"\x1b[Ix", "x"},                          // focus in
      {"\x1b[13;2ux", "x"},                      // CSI u
      {"\x1b]11;rgb:0000/0000/0000\x07x", "x"},  // colour answer ended by BEL
      {"\x1b]0;title\x1b\\x", "x"},              // ended by ST
      {"\x1bPtmux;\x1b\\x", "x"},                // DCS
      {"\x1bOzx", "x"},
      {"\x1b[[Zx", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << (c.bytes + 1);
}

TEST(KeyDecoder, EscAloneOrBeforeAnOrdinaryKey) {
  const Case cases[] = {
      {"\x1b", "#27"},
      {"\x1b\x1b", "#27 #27"},
      {"\x1bx", "#27 x"},  // Alt-x, or Esc typed quickly before x
      {"\x1b\r", "#27 #13"},
      {"\x1b[", "#27 ["},  // Esc and '[' typed by hand
      {"\x1bO", "#27 O"},
      {"\x1b[1;5", ""},     // a sequence cut short is dropped, never typed
      {"\x1b[1\r", "#13"},  // a control inside a sequence ends it and counts
      {"\x1b\xC3\xA4", "#27 U+00E4"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.keys) << (c.bytes + 1);
}

TEST(KeyDecoder, EscWaitsForTheRestOfASequenceUntilTheTimeout) {
  KeyDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_FALSE(decoder.hasKey());
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("[");
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("A");  // the sequence arrived in pieces, before the timeout
  EXPECT_EQ(describe(decoder), "@72");
  EXPECT_FALSE(decoder.waiting());
  decoder.feed("\x1b");
  decoder.timeout();
  decoder.feed("[A");  // after the timeout: Esc counted alone, the rest is typed
  EXPECT_EQ(describe(decoder), "#27 [ A");
}

TEST(KeyDecoder, StreamLineEnds) {
  const auto stream = KeyDecoder::LineEnds::stream;
  const Case cases[] = {
      {"12\n", "1 2 #13"},     {"12\r\n", "1 2 #13"}, {"12\r", "1 2 #13"},          {"\n\n", "#13 #13"},
      {"\r\n\r\n", "#13 #13"}, {"\r\r\n", "#13 #13"}, {"a\rb\nc", "a #13 b #13 c"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.bytes, stream), c.keys) << c.bytes;
}

// The key reader over a scripted input: each wait takes the next step
// (bytes, the time passing, the end, an interruption) and notes the time
// it was given.
class ScriptedInput : public KeyReader::Input {
 public:
  struct Step {
    Outcome outcome;
    const char* bytes = "";
  };
  explicit ScriptedInput(std::vector<Step> steps) : steps_(std::move(steps)) {}
  Outcome wait(int timeoutMs, std::string& bytes) override {
    waits.push_back(timeoutMs);
    if (next_ >= steps_.size()) return Outcome::ended;
    const Step& step = steps_[next_++];
    bytes += step.bytes;
    return step.outcome;
  }
  std::vector<int> waits;

 private:
  std::vector<Step> steps_;
  std::size_t next_ = 0;
};

// The keys the reader gives until the end of input ("|" where a wait was
// interrupted), and the time each wait was given.
std::pair<std::string, std::vector<int>> readAll(std::vector<ScriptedInput::Step> steps) {
  ScriptedInput input(std::move(steps));
  KeyReader reader(input, KeyDecoder::LineEnds::terminal);
  std::string keys;
  for (int i = 0; i < 20; ++i) {
    const std::optional<Key> key = reader.next();
    if (!keys.empty()) keys += ' ';
    if (!key) {
      keys += '|';
      continue;
    }
    if (key->kind == Key::Kind::endOfInput) {
      keys += "END";
      break;
    }
    if (key->kind == Key::Kind::extended)
      keys += '@' + std::to_string(key->scanCode);
    else
      keys += key->ch < 0x20 ? '#' + std::to_string(key->ch) : std::string(1, static_cast<char>(key->ch));
  }
  return {keys, input.waits};
}

// A wait has no limit unless bytes are held back for the rest of a
// sequence; then it is the Esc timeout, after which the Esc counts alone.
TEST(KeyReader, OwnsTheEscTimeout) {
  using O = KeyReader::Input::Outcome;
  constexpr int esc = KeyReader::escapeTimeoutMs;
  struct ReaderCase {
    const char* what;
    std::vector<ScriptedInput::Step> steps;
    std::string keys;
    std::vector<int> waits;
  };
  const ReaderCase cases[] = {
      {"keys", {{O::bytes, "ab"}}, "a b END", {-1, -1}},
      {"a lone Esc", {{O::bytes, "\x1b"}, {O::timedOut}, {O::bytes, "x"}}, "#27 x END", {-1, esc, -1, -1}},
      {"a sequence in two reads", {{O::bytes, "\x1b["}, {O::bytes, "A"}}, "@72 END", {-1, esc, -1}},
      {"the end decides what was held", {{O::bytes, "q\x1b"}, {O::ended}}, "q #27 END", {-1, esc}},
      {"an interruption returns, the Esc still waits",
       {{O::bytes, "\x1b"}, {O::interrupted}, {O::bytes, "[B"}},
       "| @80 END",
       {-1, esc, esc, -1}},
      {"a timeout without anything held changes nothing", {{O::timedOut}, {O::bytes, "z"}}, "z END", {-1, -1, -1}},
  };
  for (const ReaderCase& c : cases) {
    const auto [keys, waits] = readAll(c.steps);
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(waits, c.waits) << c.what;
  }
}

}  // namespace
}  // namespace common::vt
