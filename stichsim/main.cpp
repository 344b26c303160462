/*
 * Starts stichsim by handing its class and command-line definition to programMain.
 */
#include "common/program_main.h"
#include "stichsim/stichsim.h"

int main(int argc, char** argv) {
  return common::programMain<stichsim::Stichsim>(argc, argv, stichsim::commandLineDefinition);
}
