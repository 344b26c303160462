#include "common/program_main.h"
#include "stichsim/stichsim.h"

namespace {

constexpr common::ProgramInfo info{"stichsim",
                                   "Aufruf: stichsim [--help | --version]\n"
                                   "Simuliert Stichproben zu einem Hypothesentest am Binomialmodell: n Ziehungen\n"
                                   "(1 bis 250) mit der Erfolgswahrscheinlichkeit p, auf dem Bildschirm oder über\n"
                                   "lp auf dem Drucker. Das Programm fragt alles im Dialog ab. Mehr in stichsim(1).\n"};

}  // namespace

int main(int argc, char** argv) { return common::programMain<stichsim::Stichsim>(argc, argv, info); }
