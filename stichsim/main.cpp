#include "common/program_main.h"
#include "stichsim/stichsim.h"

namespace {

constexpr common::ProgramInfo info{"stichsim",
                                   "Aufruf: stichsim [OPTION]\n"
                                   "Simuliert Stichproben zu einem Hypothesentest am Binomialmodell: n Ziehungen\n"
                                   "(1 bis 250) mit der Erfolgswahrscheinlichkeit p, auf dem Bildschirm oder über\n"
                                   "lp auf dem Drucker. Ohne Option fragt das Programm alles im Dialog ab.\n"};

}  // namespace

int main(int argc, char** argv) { return common::programMain<stichsim::Stichsim>(argc, argv, info); }
