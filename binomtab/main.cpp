/*
 * Runs Binomtab through common::programMain and returns its result as exit code.
 */
#include "binomtab/binomtab.h"
#include "common/program_main.h"

int main(int argc, char** argv) {
  return common::programMain<binomtab::Binomtab>(argc, argv, binomtab::commandLineDefinition);
}
