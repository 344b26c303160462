/*
 * Runs Heiltest through the shared programMain, whose result becomes the exit code.
 */
#include "common/program_main.h"
#include "heiltest/heiltest.h"

int main(int argc, char** argv) {
  return common::programMain<heiltest::Heiltest>(argc, argv, heiltest::commandLineDefinition);
}
