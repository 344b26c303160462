#include "binomtab/binomtab.h"
#include "common/system_console.h"

int main() {
  common::SystemConsole system;
  binomtab::Binomtab program(system.console());
  return program.run();
}
