#include "common/program_main.h"
#include "heiltest/heiltest.h"

namespace {

constexpr common::ProgramInfo info{"heiltest",
                                   "Aufruf: heiltest [OPTION]\n"
                                   "Vergleicht zwei Heilmittel (einseitiger exakter Test nach Fisher): aus N1, N2\n"
                                   "und W schreibt es die kumulierten hypergeometrischen Wahrscheinlichkeiten\n"
                                   "P(X <= x) in Prozent bis zur eingegebenen Wahrscheinlichkeit.\n"
                                   "Ohne Option fragt das Programm alles im Dialog ab.\n"};

}  // namespace

int main(int argc, char** argv) { return common::programMain<heiltest::Heiltest>(argc, argv, info); }
