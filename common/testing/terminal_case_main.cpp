// The end-to-end suite of one program: every *.case file of its case folder
// runs as one test. The program, the case folder and the fixture folder come
// from the build (TERMINAL_PROGRAM, TERMINAL_CASES, TERMINAL_FIXTURES).
#include <gtest/gtest.h>

#include "common/testing/terminal_case.h"

namespace {

using common::testing::TerminalCase;

class TerminalCaseTest : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(TerminalCaseTest, RunsAsWritten) {
  common::testing::runTerminalCase(GetParam(), TERMINAL_PROGRAM, TERMINAL_FIXTURES);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalCaseTest, ::testing::ValuesIn(common::testing::terminalCases(TERMINAL_CASES)),
                         [](const auto& test) {
                           std::string name = test.param.name;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
