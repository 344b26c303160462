#include <iostream>

#include "common/arguments.h"
#include "common/system_console.h"
#include "stichsim/stichsim.h"

namespace {

constexpr common::ProgramInfo info{
    "stichsim",
    "Aufruf: stichsim [--help | --version]\n"
    "Simuliert Stichproben zu einem Hypothesentest am Binomialmodell: n Ziehungen\n"
    "(1 bis 250) mit der Erfolgswahrscheinlichkeit p, auf dem Bildschirm oder über\n"
    "lp auf dem Drucker. Das Programm fragt alles im Dialog ab. Mehr in stichsim(1).\n"};

}  // namespace

int main(int argc, char** argv) {
  if (const auto code = common::handleArguments(argc, argv, info, std::cout, std::cerr)) return *code;
  common::SystemConsole system;
  stichsim::Stichsim program(system.console());
  return program.run();
}
