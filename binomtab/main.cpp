#include <iostream>

#include "binomtab/binomtab.h"
#include "common/arguments.h"
#include "common/system_console.h"

namespace {

constexpr common::ProgramInfo info{
    "binomtab",
    "Aufruf: binomtab [--help | --version]\n"
    "Tabelliert die Binomialverteilung B(n,p;k) und F(n,p;k) für n von 1 bis 65534\n"
    "und 0 < p < 1, auf dem Bildschirm oder über lp auf dem Drucker.\n"
    "Das Programm fragt n, p und die Ausgabe im Dialog ab. Mehr in binomtab(1).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = common::handleArguments(argc, argv, info, std::cout, std::cerr)) return *code;
  common::SystemConsole system;
  binomtab::Binomtab program(system.console());
  return program.run();
}
