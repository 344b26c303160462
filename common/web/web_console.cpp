#include "common/web/web_console.h"

#include <emscripten.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "common/vt/key_reader.h"
#include "common/vt/screen_renderer.h"

namespace common {
namespace {

// The page's side (web/page.js): a queue of the bytes xterm.js sends, the
// terminal to write to, and the print view.
// clang-format off
EM_JS(int, pageTakeInput, (char* buffer, int capacity), {
  var bytes = Module.stats.takeInput(capacity);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});
// Returns when the page has input (1) or after timeoutMs (0; never for -1).
// The program's stack waits meanwhile and resumes within the page's call
// that brings the key, not in a later promise job: the page the key asks
// for is drawn in the key's own turn. (An import that unwinds the stack:
// ASYNCIFY_IMPORTS in WebPage.cmake.)
EM_JS(int, pageWaitInput, (int timeoutMs), {
  return Asyncify.handleSleep(function(wakeUp) { Module.stats.waitInput(timeoutMs, wakeUp); });
});
EM_JS(int, pageHasInput, (), {
  return Module.stats.hasInput() ? 1 : 0;
});
EM_JS(int, pageHasBreak, (), {
  return Module.stats.takeBreak() ? 1 : 0;
});
EM_JS(void, pageWrite, (const char* bytes, int length), {
  Module.stats.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, pagePrint, (const char* utf8, int length), {
  Module.stats.print(UTF8ToString(utf8, length));
});
EM_JS(void, pageEnded, (int code), {
  Module.stats.ended(code);
});
// clang-format on

using Clock = std::chrono::steady_clock;

// The page's clock in one call: the console's flush clock, read after
// every write, and the terminal's clock for the page's turns. (The C
// library's clock_gettime takes two here, the coarse clock the console
// asks for first being unknown to the page.)
Clock::time_point pageClock() {
  return Clock::time_point(
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(emscripten_get_now())));
}

// Keys from the page. While nothing is there the program waits and the
// page runs; the key reader gives up a lone Esc after its short timeout,
// as on a terminal.
class PageKeys : public KeySource, private vt::KeyReader::Input {
 public:
  Key next() override {
    for (;;)
      if (const std::optional<Key> key = reader_.next()) return *key;
  }
  // Ctrl-C typed while the program computes or writes.
  bool breakPending() override { return pageHasBreak() != 0; }
  // A paste goes in as fast as the program takes it: the screens between
  // its keys go out no more often than while the program computes.
  bool keyTypedAhead() override { return reader_.hasKey() || pageHasInput() != 0; }

 private:
  Outcome wait(int timeoutMs, std::string& bytes) override {
    for (;;) {
      char buffer[4096];
      const int count = pageTakeInput(buffer, sizeof buffer);
      if (count > 0) {
        bytes.append(buffer, static_cast<std::size_t>(count));
        return Outcome::bytes;
      }
      if (pageWaitInput(timeoutMs) == 0) return Outcome::timedOut;
    }
  }

  vt::KeyReader reader_{*this, vt::KeyDecoder::LineEnds::terminal};
};

// The renderer's bytes to xterm.js. A long run of output gives the page
// its turn now and then, so that it shows progress and sees Ctrl-C.
class PageTerminal : public Terminal {
 public:
  // Every cell is drawn with its whole attribute: xterm.js erases in the
  // background colour but keeps its own foreground in erased cells.
  // The page's terminal keeps no history: rows that scroll off are not
  // sent.
  PageTerminal() {
    renderer_.setTerminal(screenColumns, screenRows, false);
    renderer_.setHistory(false);
  }
  void present(Screen& screen) override {
    const std::string& bytes = renderer_.render(screen);
    if (!bytes.empty()) pageWrite(bytes.data(), static_cast<int>(bytes.size()));
    if (pageClock() - lastTurn_ > std::chrono::milliseconds(100)) {
      emscripten_sleep(0);
      lastTurn_ = pageClock();
    }
  }
  // The end as on a terminal: the screen stays, the cursor goes below the
  // last row the program used.
  void finish(Screen& screen) override {
    std::string bytes = renderer_.render(screen);
    bytes += vt::ScreenRenderer::endSequence(screen);
    pageWrite(bytes.data(), static_cast<int>(bytes.size()));
  }

 private:
  vt::ScreenRenderer renderer_;
  Clock::time_point lastTurn_ = pageClock();
};

// Each job goes to the page's print view when it is handed over; a job
// given up before (Ctrl-C) goes there with what it has, as a spooler keeps
// what it received.
class PagePrintJob : public PrintJob {
 public:
  ~PagePrintJob() override {
    if (!handedOver_) hand();
  }
  bool write(std::string_view utf8) override {
    text_.append(utf8);
    return true;
  }
  bool close() override {
    hand();
    return true;
  }

 private:
  void hand() {
    handedOver_ = true;
    pagePrint(text_.data(), static_cast<int>(text_.size()));
  }
  std::string text_;
  bool handedOver_ = false;
};

class PagePrinter : public Printer {
 public:
  std::unique_ptr<PrintJob> open() override { return std::make_unique<PagePrintJob>(); }
};

}  // namespace

struct WebConsole::Parts {
  PageKeys keys;
  PageTerminal terminal;
  PagePrinter printer;
  Console console{keys, terminal, printer};
  Parts() { console.setClock(pageClock); }
};

WebConsole::WebConsole() : parts_(std::make_unique<Parts>()) {}

WebConsole::~WebConsole() = default;

Console& WebConsole::console() { return parts_->console; }

void WebConsole::programEnded(int code) { pageEnded(code); }

}  // namespace common
