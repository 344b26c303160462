#include "binomtab/binomtab.h"
#include "common/program_main.h"

namespace {

constexpr common::ProgramInfo info{"binomtab",
                                   "Aufruf: binomtab [--help | --version]\n"
                                   "Tabelliert die Binomialverteilung B(n,p;k) und F(n,p;k) für n von 1 bis 65534\n"
                                   "und 0 < p < 1, auf dem Bildschirm oder über lp auf dem Drucker.\n"
                                   "Das Programm fragt n, p und die Ausgabe im Dialog ab. Mehr in binomtab(1).\n"};

}  // namespace

int main(int argc, char** argv) { return common::programMain<binomtab::Binomtab>(argc, argv, info); }
