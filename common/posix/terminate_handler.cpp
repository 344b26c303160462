// What a program writes when it ends through std::terminate (an exception
// that nothing caught: a fault of the program): the lines of the C++
// runtime's own handler, with the exception's type in its mangled form
// (c++filt reads it). Linked into the programs that carry their own
// runtime, this definition takes the place of the runtime's, which would
// bring its demangler (47 KB) into each of them.
#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "common/posix/write_all.h"

namespace {

void say(std::string_view text) { common::posix::writeAll(STDERR_FILENO, text); }

}  // namespace

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    say("terminate called recursively\n");
    std::abort();
  }
  terminating = true;
  const std::type_info* const type = abi::__cxa_current_exception_type();
  if (!type) {
    say("terminate called without an active exception\n");
    std::abort();
  }
  say("terminate called after throwing an instance of '");
  say(type->name());
  say("'\n");
  try {
    throw;
  } catch (const std::exception& e) {
    say("  what():  ");
    say(e.what());
    say("\n");
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx
