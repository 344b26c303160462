#include "common/system_console.h"
#include "stichsim/stichsim.h"

int main() {
  common::SystemConsole system;
  stichsim::Stichsim program(system.console());
  return program.run();
}
