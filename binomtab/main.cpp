#include "binomtab/binomtab.h"
#include "common/program_main.h"

namespace {

constexpr common::ProgramInfo info{"binomtab",
                                   "Aufruf: binomtab [OPTION]\n"
                                   "Tabelliert die Binomialverteilung B(n,p;k) und F(n,p;k) für n von 1 bis 65534\n"
                                   "und 0 < p < 1, auf dem Bildschirm oder über lp auf dem Drucker.\n"
                                   "Ohne Option fragt das Programm n, p und die Ausgabe im Dialog ab.\n"};

}  // namespace

int main(int argc, char** argv) { return common::programMain<binomtab::Binomtab>(argc, argv, info); }
