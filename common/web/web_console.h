// The console of a program in a web page: the screen model drawn by the
// terminal renderer into the page's xterm.js terminal, keys from it through
// the terminal key decoder, each finished print job handed to the page's
// print view. Key waits give the page its turn (the program's stack is
// saved and resumed), so the page stays responsive.
#pragma once

#include <memory>

#include "common/console.h"

namespace common {

class WebConsole {
 public:
  WebConsole();
  ~WebConsole();
  WebConsole(const WebConsole&) = delete;
  WebConsole& operator=(const WebConsole&) = delete;

  Console& console();
  // Tells the page that the program has ended with this exit code.
  static void programEnded(int code);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace common
