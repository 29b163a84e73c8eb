// `cmake --install` as a packager runs it: what lands where, and the installed builder making
// the sample installer from the installed sample with the installed stub.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pmsfx_build_info.h"
#include "support/host_files.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

namespace pmsfx::test {
namespace {

namespace fs = std::filesystem;

// What a bare stub may add to its payload: the stub is all of an installer's overhead.
// Bound for the optimised builds (Debug stubs are not for installers).
constexpr std::uintmax_t kStubLimit = 1'000'000;

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class InstallTree : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new TempDir("pmsfx-install-tree");
    RunResult r = install("");
    ASSERT_EQ(r.code, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete scratch_;
    scratch_ = nullptr;
  }
  static fs::path prefix() { return *scratch_ / "prefix"; }
  static RunResult install(const std::string& extra) {
    return run_command(quote(env("PMSFX_CMAKE")) + " --install " + quote(binary_dir().string()) +
                           " --prefix " + quote(prefix().string()) + extra,
                       scratch_->path(), 60);
  }
  static RunResult builder(const fs::path& root, const std::string& args) {
    return run_command(quote((root / "bin" / "pmsfx-build").string()) + " " + args,
                       scratch_->path(), 60);
  }
  static TempDir* scratch_;
};

TempDir* InstallTree::scratch_ = nullptr;

TEST_F(InstallTree, EveryPartLandsInItsPlace) {
  for (const char* part :
       {"bin/pmsfx-build", "libexec/pmsfx/pmsfx-stub", "share/pmsfx/sample/product.toml",
        "share/pmsfx/sample/unattended.rsp", "share/pmsfx/sample/pages/page1.cmd",
        "share/doc/pmsfx/README.md", "share/doc/pmsfx/docs/screenshots/1-welcome.png"})
    EXPECT_TRUE(fs::is_regular_file(prefix() / part)) << part;
  EXPECT_FALSE(fs::exists(prefix() / "share/pmsfx/sample/CMakeLists.txt"))
      << "the build's own file stays behind";
  EXPECT_EQ(read_file(prefix() / "libexec/pmsfx/pmsfx-stub"),
            read_file(binary_dir() / "bin" / "pmsfx-stub"));
}

TEST_F(InstallTree, TheStubCarriesNoDebugInfoAndTheDebugComponentHoldsIt) {
  if (env("PMSFX_SPLIT_STUB_DEBUG") != "1") GTEST_SKIP() << "built with PMSFX_SPLIT_STUB_DEBUG off";
  const fs::path stub = prefix() / "libexec/pmsfx/pmsfx-stub";
  if (std::string(PMSFX_BUILD_TYPE) != "Debug") {
    EXPECT_LE(fs::file_size(stub), kStubLimit);
  }
  // Section names: the symbols (every build) and the debug info (builds with -g) moved out.
  const std::string image = read_file(stub);
  EXPECT_EQ(image.find(".symtab"), std::string::npos);
  EXPECT_EQ(image.find(".debug_info"), std::string::npos);
  EXPECT_NE(image.find("pmsfx-stub.debug"), std::string::npos)
      << "the debug link names the file beside it";
  const fs::path debug = prefix() / "libexec/pmsfx/pmsfx-stub.debug";
  EXPECT_FALSE(fs::exists(debug)) << "only on request";
  RunResult r = install(" --component debug");
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_TRUE(fs::is_regular_file(debug));
  const std::string kept = read_file(debug);
  EXPECT_NE(kept.find(".symtab"), std::string::npos);
  if (std::string(PMSFX_BUILD_TYPE) != "Release" && std::string(PMSFX_BUILD_TYPE) != "MinSizeRel") {
    EXPECT_NE(kept.find(".debug_info"), std::string::npos);
  }
  fs::remove(debug);
}

// The whole tree moved elsewhere still works: the builder finds the stub from its own folder.
TEST_F(InstallTree, TheInstalledBuilderMakesTheSampleWithoutStubOption) {
  const fs::path moved = *scratch_ / "moved";
  fs::copy(prefix(), moved, fs::copy_options::recursive);
  const fs::path stub = moved / "libexec/pmsfx/pmsfx-stub";
  RunResult version = builder(moved, "--version");
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_NE(version.out.find("\nstub: " + stub.string() + "\n"), std::string::npos) << version.out;

  const fs::path setup = *scratch_ / "setup";
  RunResult r =
      builder(moved, "build " + quote((moved / "share/pmsfx/sample/product.toml").string()) +
                         " -o " + quote(setup.string()) + " -q");
  ASSERT_EQ(r.code, 0) << r.err;
  r = builder(moved, "verify " + quote(setup.string()));
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string stub_bytes = read_file(stub), installer = read_file(setup);
  EXPECT_EQ(installer.compare(0, stub_bytes.size(), stub_bytes), 0)
      << "the installed stub comes first";
  RunResult run = run_command(quote(setup.string()) + " --version", scratch_->path(), 60);
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.rfind("pmsfx-stub ", 0), 0u) << run.out;
}

}  // namespace
}  // namespace pmsfx::test
