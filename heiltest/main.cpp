#include "common/system_console.h"
#include "heiltest/heiltest.h"

int main() {
  common::SystemConsole system;
  heiltest::Heiltest program(system.console());
  return program.run();
}
