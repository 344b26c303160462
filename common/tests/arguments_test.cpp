#include "common/arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace common {
namespace {

struct Outcome {
  std::optional<int> code;
  std::string out, err;
};

Outcome call(std::vector<const char*> args) {
  const ProgramInfo info{"probe", "Aufruf: probe\n"};
  std::ostringstream out, err;
  args.insert(args.begin(), "probe");
  Outcome o;
  o.code = handleArguments(static_cast<int>(args.size()), args.data(), info, out, err);
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(Arguments, NoneRunsTheProgram) { EXPECT_FALSE(call({}).code.has_value()); }

TEST(Arguments, HelpAndVersionExitZero) {
  auto help = call({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out, "Aufruf: probe\n");
  auto version = call({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "probe " STATS_VERSION "\n");
}

TEST(Arguments, AnythingElseIsRefusedWithOneLine) {
  for (auto args : {std::vector<const char*>{"-x"}, {"datei.txt"}, {"--help", "extra"}, {"--versio"}}) {
    auto o = call(args);
    EXPECT_EQ(o.code, 2) << args[0];
    EXPECT_TRUE(o.out.empty());
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_NE(o.err.find(args[0]), std::string::npos);
  }
}

}  // namespace
}  // namespace common
