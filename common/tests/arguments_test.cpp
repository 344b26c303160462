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
  const CommandLineSpec spec{"probe", "Probe.\n", {}, {}, {}};
  std::ostringstream out, err;
  args.insert(args.begin(), "probe");
  Outcome o;
  o.code = parseArguments(static_cast<int>(args.size()), args.data(), spec, out, err).exitCode;
  o.out = out.str();
  o.err = err.str();
  return o;
}

TEST(Arguments, NoneRunsTheProgram) { EXPECT_FALSE(call({}).code.has_value()); }

TEST(Arguments, HelpListsEveryOptionOnStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    auto help = call({option});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.empty());
    EXPECT_TRUE(help.out.starts_with("Aufruf: probe\n")) << help.out;
    for (const char* listed : {"\n  -h, --help ", "\n      --version "})
      EXPECT_NE(help.out.find(listed), std::string::npos) << listed << " missing in\n" << help.out;
    EXPECT_TRUE(help.out.ends_with("man probe\n")) << help.out;
  }
}

TEST(Arguments, VersionNamesCopyrightAndLicence) {
  auto version = call({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_TRUE(version.out.starts_with("probe " STATS_VERSION "\n")) << version.out;
  EXPECT_NE(version.out.find("\nCopyright (c) 2026 "), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("SPDX-License-Identifier: MIT"), std::string::npos) << version.out;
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
