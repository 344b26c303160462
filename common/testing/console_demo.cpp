// A test-only program on the real system console: each scenario shows one
// side of it (colours, wrap, scroll, line input, keys, Ctrl-C, the printer)
// so that the end-to-end tests can run it in a terminal emulator.
//   console_demo colours|wrap|scroll|line|keys|wait|count|print|error|wide|ready
#include <cstring>
#include <string>

#include "common/posix/system_console.h"

namespace {

using common::Console;
using common::Text;

// Each scenario but count, print's setup aside, is a short run of console calls, and most end in
// readKey so that the finished screen stays up until a key arrives.
class ConsoleDemo {
 public:
  explicit ConsoleDemo(Console& console) : console_(console) {}

  // The console is started before the name is looked at, so even an unknown name gets its message
  // on a started console and then returns normally.
  void run(const std::string& scenario) {
    console_.startConsole();
    if (scenario == "colours")
      colours();
    else if (scenario == "wrap")
      wrap();
    else if (scenario == "scroll")
      scroll();
    else if (scenario == "line")
      lineInput();
    else if (scenario == "keys")
      keys();
    else if (scenario == "wait")
      waitForKey();
    else if (scenario == "count")
      count();
    else if (scenario == "print")
      print();
    else if (scenario == "error")
      error();
    else if (scenario == "wide")
      wide();
    else if (scenario == "ready")
      ready();
    else
      console_.writeLine(U"unbekanntes Szenario");
  }

 private:
  void colours() {
    console_.writeLine(U"Farben");
    for (int background = 0; background < 8; ++background) {
      // Background 0 goes to row 3 and background 7 to row 10, which leaves row 12 free for the
      // text below.
      console_.gotoXY(1, 3 + background);
      for (int foreground = 0; foreground < 16; ++foreground) {
        console_.setTextColor(foreground);
        console_.setTextBackground(background);
        console_.write(U"X");
      }
      console_.normalVideo();
    }
    console_.gotoXY(1, 12);
    // The loop above stops at colour 15; 14 + 16 = 30 lies beyond it and is used for the blinking
    // text.
    console_.setTextColor(14 + 16);
    console_.setTextBackground(1);
    console_.write(U"Blinken");
    console_.normalVideo();
    console_.gotoXY(1, 14);
    console_.highVideo();
    console_.write(U"Hell");
    console_.normalVideo();
    console_.gotoXY(1, 20);
    console_.write(U"Taste drücken");
    console_.readKey();
  }

  void wrap() {
    console_.write(U"oben");
    // From column 75 an 80-column row has room for six letters, A to F, so G to J have to go on
    // elsewhere.
    console_.gotoXY(75, 3);
    console_.write(U"ABCDEFGHIJ");
    // Z takes the bottom right cell of an 80 x 25 screen, so the separate write of the next word
    // shows what happens after the last cell is full.
    console_.gotoXY(80, 25);
    console_.write(U"Z");
    console_.write(U"Ende");
    console_.readKey();
  }

  void scroll() {
    // Forty lines and the open one after them need 41 rows, so with 25 rows at least 16 must
    // scroll away.
    for (int i = 1; i <= 40; ++i) {
      console_.write(U"Zeile ");
      console_.writeInteger(console_.output(), i, 0);
      console_.writeLineEnd(console_.output());
    }
    console_.write(U"fertig");
    console_.readKey();
  }

  void showKey(char32_t key) {
    // A key of 0 announces a second code, which is fetched here; left unread, it would be taken
    // for the next key. A plain a is shown as #97.
    if (key == 0) {
      console_.write(U"#0 #");
      console_.writeInteger(console_.output(), console_.readKey(), 0);
    } else {
      console_.write(U"#");
      console_.writeInteger(console_.output(), key, 0);
    }
    console_.writeLine();
  }

  void lineInput() {
    console_.write(U"Zahl: ");
    const std::int32_t n = console_.readInteger();
    // Drops what is left of the number's line, which would otherwise be the first thing readString
    // meets.
    console_.skipRestOfLine();
    console_.write(U"Text: ");
    const Text s = console_.readString(10);
    console_.skipRestOfLine();
    console_.write(U"n=");
    console_.writeInteger(console_.output(), n, 0);
    console_.writeLine();
    console_.writeLine(U"s=[" + s + U"]");
    console_.write(U"Taste: ");
    showKey(console_.readKey());
    console_.readKey();
  }

  void keys() {
    char32_t key;
    do {
      console_.write(U"Taste: ");
      key = console_.readKey();
      // The key is shown before the test, so q itself appears as #113. The second code of a
      // two-part key is read inside showKey while key stays 0, so a second code of 113 does not
      // end the loop.
      showKey(key);
    } while (key != U'q');
  }

  void waitForKey() {
    console_.write(U"Warte");
    console_.readKey();
    console_.writeLine(U" - weiter");
  }

  void count() {
    console_.writeLine(U"Zähle");
    // The loop has no exit of its own and runs until the program is interrupted. Going back to the
    // same cell each time redraws the number in place.
    for (std::int64_t i = 0;; ++i) {
      console_.gotoXY(10, 5);
      console_.writeInteger(console_.output(), i, 10);
    }
  }

  void print() {
    common::TextChannel report;
    console_.bindToPrinter(report);
    console_.openForWriting(report);
    console_.writeString(report, U"Bericht äöü");
    console_.writeLineEnd(report);
    console_.writeString(report, U"Zeile 2");
    console_.writeLineEnd(report);
    console_.bindToConsole(report);  // submits the job
    // The channel is opened again after its new binding, so this text goes to the screen and
    // follows the submission of the job.
    console_.openForWriting(report);
    console_.writeString(report, U"gedruckt");
    console_.readKey();
  }

  void error() {
    console_.write(U"Zahl: ");
    console_.readInteger();
  }

  void wide() {
    // The letters mark where the cursor stands after a double-width character, after a combining
    // accent that takes no cell of its own, and after a character beyond 16 bits.
    console_.write(U"A\u4E2DB\u0301C\U0001F600D");
    console_.readKey();
  }

  void ready() {
    console_.write(U"Bereit");
    console_.readKey();
  }

  Console& console_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string scenario = argc > 1 ? argv[1] : "ready";
  common::posix::SystemConsole system;
  ConsoleDemo demo(system.console());
  // The scenario runs to its end inside run, and only then does complete turn the result into the
  // exit status.
  return system.complete(system.console().run([&] { demo.run(scenario); }));
}
