// Provisional: keys from the standard input byte stream, no screen output,
// printing discarded. The real terminal backend replaces this file.
#include "common/system_console.h"

#include <unistd.h>

namespace common {
namespace {

class StdinKeys : public KeySource {
 public:
  Key next() override {
    unsigned char byte;
    if (::read(0, &byte, 1) != 1) return Key::endOfInput();
    if (byte == '\n') return Key::character(U'\r');
    return Key::character(byte);
  }
};

}  // namespace

struct SystemConsole::Parts {
  StdinKeys keys;
  NullTerminal terminal;
  CapturePrinter printer;
  Console console{keys, terminal, printer};
};

SystemConsole::SystemConsole() : parts_(std::make_unique<Parts>()) {}
SystemConsole::~SystemConsole() = default;
Console& SystemConsole::console() { return parts_->console; }
int SystemConsole::run(const std::function<void()>& body) { return parts_->console.run(body); }

}  // namespace common
