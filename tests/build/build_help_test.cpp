// pmsfx-build's own texts: the help of each subcommand, the overview and --version.
#include "build_test_util.h"
#include "pmsfx_build_info.h"

namespace pmsfx::test {
namespace {

struct CommandHelp {
  const char* command;
  std::vector<std::string> mentions;  // the usage line, then every option
};

TEST(BuildHelp, EverySubcommandHasItsOwnHelpWithItsOptionsAndTheExitCodes) {
  const CommandHelp cases[] = {
      {"build",
       {"usage: pmsfx-build build PRODUCT.toml -o SETUP", "--output", "--stub", "--level", "--jobs",
        "--stored", "--no-check", "--strict", "--follow-symlinks", "--quiet"}},
      {"list", {"usage: pmsfx-build list SETUP"}},
      {"verify", {"usage: pmsfx-build verify SETUP", "--quiet"}},
      {"extract", {"usage: pmsfx-build extract SETUP -d DIR", "-p N", "--quiet"}},
      {"ace",
       {"usage: pmsfx-build ace -o FILE.ace", "--level", "--stored", "--separate",
        "--follow-symlinks", "--quiet"}},
      {"unace", {"usage: pmsfx-build unace FILE.ace -d DIR", "--quiet"}},
      {"preview", {"usage: pmsfx-build preview SETUP -o DIR", "--response", "--with-run"}},
  };
  TempDir dir;
  for (const CommandHelp& c : cases) {
    // Both forms, and --help wins over the other arguments.
    for (const std::vector<std::string>& args : {std::vector<std::string>{c.command, "--help"},
                                                 std::vector<std::string>{c.command, "x", "-h"},
                                                 std::vector<std::string>{"help", c.command}}) {
      RunResult r = run_builder(args, dir.path());
      EXPECT_EQ(r.code, 0) << c.command << ": " << r.err;
      EXPECT_EQ(r.out.rfind(c.mentions[0], 0), 0u) << r.out;
      for (const std::string& m : c.mentions)
        EXPECT_NE(r.out.find(m), std::string::npos) << c.command << ": " << m;
      EXPECT_NE(r.out.find("Exit codes: 0 done, 1 failed"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("2 bad usage"), std::string::npos) << r.out;
    }
  }
  RunResult overview = run_builder({"help"}, dir.path());
  EXPECT_EQ(overview.code, 0);
  for (const CommandHelp& c : cases)
    EXPECT_NE(overview.out.find(std::string("  ") + c.command + " "), std::string::npos)
        << c.command;
  EXPECT_NE(overview.out.find("--version"), std::string::npos);
  EXPECT_NE(overview.out.find("Exit codes:"), std::string::npos);
  RunResult unknown = run_builder({"help", "frobnicate"}, dir.path());
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("unknown command \"frobnicate\""), std::string::npos) << unknown.err;
}

TEST(BuildHelp, VersionNamesTheBuildTheLibrariesAndTheStubInUse) {
  TempDir dir;
  RunResult r = run_builder({"--version"}, dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "pmsfx-build " PMSFX_VERSION " (" PMSFX_BUILD_TYPE
                   " build)\n"
                   "stub built with Regina " PMSFX_REGINA_BUILT_VERSION
                   ", Cairo " PMSFX_CAIRO_BUILT_VERSION
                   "\n"
                   "stub: " +
                       (binary_dir() / "bin" / "pmsfx-stub").string() + "\n");
  EXPECT_EQ(std::string(PMSFX_REGINA_BUILT_VERSION).find("unknown"), std::string::npos);
  EXPECT_EQ(std::string(PMSFX_CAIRO_BUILT_VERSION).find("unknown"), std::string::npos);
}

}  // namespace
}  // namespace pmsfx::test
