// pmsfx-build on real folders: build, list, verify, extract, and plain archives.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include "build_test_util.h"
#include "payload/payload_reader.h"
#include "product.h"
#include "source_tree.h"

namespace pmsfx::test {
namespace {

// Every regular file below root by its relative path.
std::map<std::string, std::string> tree_files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = read_file(e.path());
  return files;
}

// The sample product, whatever it holds: every package comes back as its folder.
TEST(BuildTool, SampleBuildsListsVerifiesAndExtracts) {
  TempDir dir;
  const fs::path sample = source_dir() / "examples" / "sample" / "product.toml";
  build::ProductDescription product;
  std::string error;
  ASSERT_TRUE(build::load_product(sample, product, error)) << error;
  const fs::path setup = dir / "setup";
  RunResult r = run_builder(
      {"build", sample.string(), "-o", setup.string(), "--stub", make_stub(dir.path()).string()},
      dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << "quiet on stderr when it is not a terminal: " << r.err;
  struct stat st {};
  ASSERT_EQ(stat(setup.c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR) << "the installer is executable";
  EXPECT_EQ(read_file(setup).rfind("#!/bin/sh\nexit 0\n", 0), 0u) << "the stub comes first";

  r = run_builder({"list", setup.string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(product.title), std::string::npos);
  EXPECT_NE(r.out.find("page1.cmd"), std::string::npos);

  r = run_builder({"verify", setup.string()}, dir.path());
  EXPECT_EQ(r.code, 0) << r.err;

  r = run_builder({"extract", setup.string(), "-d", (dir / "all").string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree_files(dir / "all" / "0"), tree_files(product.pages));
  for (std::size_t i = 0; i < product.packages.size(); ++i)
    EXPECT_EQ(tree_files(dir / "all" / std::to_string(i + 1)),
              tree_files(product.packages[i].source))
        << i + 1;

  // The payload as the installer reads it: one section per package, counting every entry.
  std::FILE* f = std::fopen(setup.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  PayloadHeader header;
  ASSERT_EQ(read_header(f, header), 1);
  EXPECT_EQ(header.package_count, 1 + static_cast<int>(product.packages.size()));
  EXPECT_EQ(header.app_name, product.name);
  for (std::size_t i = 0; i < product.packages.size(); ++i) {
    PackageSection section;
    ASSERT_TRUE(find_section(f, static_cast<int>(i + 1), section));
    std::vector<build::TreeEntry> entries;
    ASSERT_TRUE(build::scan_tree(product.packages[i].source, entries, error)) << error;
    EXPECT_EQ(section.file_count, static_cast<int>(entries.size()))
        << "files and folders of package " << i + 1;
  }
  std::fclose(f);
}

// A product of our own: header lists and switches exactly as written, one package extracted.
TEST(BuildTool, HeaderFieldsAndOnePackage) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "return 0\r\n");
  write_file(dir / "prog" / "BIN" / "APP.EXE", "program");
  write_file(dir / "prog" / "APP.INI", "[App]\r\n");
  write_file(dir / "docs" / "README.TXT", "read me");
  write_file(dir / "product.toml",
             "[product]\nname = \"App\"\nversion = \"2.1\"\ntitle = \"App Setup\"\ndefault_path = "
             "'D:\\APP'\n"
             "pages = \"pages\"\nask_desktop = false\n"
             "[[package]]\nname = \"Program\"\nsource = \"prog\"\n[[package]]\nname = "
             "\"Docs\"\nsource = \"docs\"\n"
             "[[folder]]\npackage = 1\ntitle = \"App\"\nlocation = \"<WP_DESKTOP>\"\nid = "
             "\"<APP_FOLDER>\"\n"
             "[[shadow]]\npackage = 2\ntitle = \"Read me\"\ntarget = '%INSTALLPATH%\\README.TXT'\n"
             "location = \"<APP_FOLDER>\"\n"
             "[[set]]\npackage = 1\nname = \"APPDIR\"\nvalue = \"%INSTALLPATH%\"\nmode = 1\n"
             "[[path]]\npackage = 1\nname = \"LIBPATH\"\ndirectory = '%INSTALLPATH%\\BIN'\n"
             "[[line]]\npackage = 1\nline = 'DEVICE=%INSTALLPATH%\\APP.SYS'\n");
  const fs::path setup = dir / "setup";
  RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o", setup.string(),
                             "--stub", make_stub(dir.path()).string()},
                            dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  std::FILE* f = std::fopen(setup.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  PayloadHeader h;
  ASSERT_EQ(read_header(f, h), 1);
  EXPECT_EQ(h.app_version, "2.1");
  EXPECT_EQ(h.default_path, "D:\\APP");
  EXPECT_EQ(h.folder_list, "1,App,,<WP_DESKTOP>,<APP_FOLDER>,,");
  EXPECT_EQ(h.shadow_list, "2,Read me,%INSTALLPATH%\\README.TXT,<APP_FOLDER>,,");
  EXPECT_EQ(h.config_set_list, "1,APPDIR,%INSTALLPATH%,1,");
  EXPECT_EQ(h.config_path_list, "1,LIBPATH,%INSTALLPATH%\\BIN,");
  EXPECT_EQ(h.config_line_list, "1,DEVICE=%INSTALLPATH%\\APP.SYS,");
  EXPECT_EQ(h.ask_desktop, "no");
  EXPECT_EQ(h.ask_config, "yes");
  EXPECT_EQ(h.package_count, 3);
  ASSERT_EQ(h.package_names.size(), 3u);
  EXPECT_EQ(h.package_names[1], "Program");
  EXPECT_EQ(h.package_names[2], "Docs");
  PackageSection program;
  ASSERT_TRUE(find_section(f, 1, program));
  EXPECT_EQ(program.file_count, 3) << "two files and the BIN folder";
  std::fclose(f);

  r = run_builder({"extract", setup.string(), "-p", "1", "-d", (dir / "out").string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(tree_files(dir / "out"), tree_files(dir / "prog"));
}

// A product with one package of a large text file and some noise, every level.
class BuildLevels : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(BuildLevels, VerifyPassesAndAFlippedByteNamesTheEntry) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "/* REXX */\r\nreturn 0\r\n");
  std::string text;
  for (int i = 0; i < 20000; ++i)
    text += "line " + std::to_string(i * 7 % 1000) + " of the manual\r\n";
  write_file(dir / "files" / "manual.txt", text);
  std::mt19937 rng(5);
  std::string noise(30000, '\0');
  for (char& c : noise) c = static_cast<char>(rng());
  write_file(dir / "files" / "noise.bin", noise);
  write_file(dir / "product.toml",
             "[product]\nname = \"Flip\"\ntitle = \"Flip Test\"\ndefault_path = 'C:\\FLIP'\npages "
             "= \"pages\"\n"
             "[[package]]\nname = \"Files\"\nsource = \"files\"\n");
  const fs::path setup = dir / "setup";
  std::vector<std::string> args = {"build",  (dir / "product.toml").string(), "-o", setup.string(),
                                   "--stub", make_stub(dir.path()).string()};
  args.insert(args.end(), GetParam().begin(), GetParam().end());
  RunResult r = run_builder(args, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  r = run_builder({"verify", setup.string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;

  // Flip one byte in the middle of manual.txt's data area.
  std::string bytes = read_file(setup);
  std::size_t name = bytes.find("manual.txt");
  ASSERT_NE(name, std::string::npos);
  std::uint32_t packed;
  std::memcpy(&packed, bytes.data() + name - 28,
              4);  // the packed size stands 28 bytes before the name
  std::size_t data = name + std::string("manual.txt").size();
  ASSERT_LT(data + packed, bytes.size());
  bytes[data + packed / 2] ^= 0x10;
  write_file(setup, bytes);
  r = run_builder({"verify", setup.string()}, dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("package 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("'manual.txt'"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Levels, BuildLevels,
                         ::testing::Values(std::vector<std::string>{"--level", "fast"},
                                           std::vector<std::string>{},
                                           std::vector<std::string>{"--level", "best"},
                                           std::vector<std::string>{"--stored"}));

TEST(BuildTool, AceAndUnaceRoundTrip) {
  TempDir dir;
  write_file(dir / "a" / "readme.txt", std::string(5000, 'r'));
  write_file(dir / "a" / "sub" / "deep" / "x.dat", "x");
  write_file(dir / "b" / "other.txt", "other");
  fs::create_directories(dir / "a" / "empty");
  RunResult r = run_builder(
      {"ace", "-o", (dir / "t.ace").string(), (dir / "a").string(), (dir / "b").string()},
      dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  r = run_builder({"unace", (dir / "t.ace").string(), "-d", (dir / "out").string()}, dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  auto expected = tree_files(dir / "a");
  expected["other.txt"] = "other";
  EXPECT_EQ(tree_files(dir / "out"), expected);
  EXPECT_TRUE(fs::is_directory(dir / "out" / "empty"));
}

// Packages encoded side by side come out as they do one after the other: several packages
// of different sizes (so that they finish out of order), at every level, with the time
// fixed; and the job count is checked.
TEST(BuildTool, JobsMakeTheSameInstallerByteForByte) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "/* REXX */\r\nreturn 0\r\n");
  std::mt19937 rng(41);
  std::string toml =
      "[product]\nname = \"Jobs\"\nversion = \"1\"\ntitle = \"Jobs\"\ndefault_path = "
      "'C:\\JOBS'\npages = \"pages\"\n";
  for (int k = 0; k < 6; ++k) {
    const std::string name = "pkg" + std::to_string(k);
    std::string text;
    const std::size_t size = k % 2 ? 300000 : 3000;
    while (text.size() < size)
      text += "line " + std::to_string(rng() % (k + 5)) + " of " + name + "\n";
    write_file(dir / name / "TEXT.TXT", text);
    std::string noise(static_cast<std::size_t>(k) * 500, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    write_file(dir / name / "SUB" / "NOISE.BIN", noise);
    toml += "[[package]]\nname = \"" + name + "\"\nsource = \"" + name + "\"\n";
  }
  write_file(dir / "product.toml", toml);
  const std::string stub = make_stub(dir.path()).string();
  ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  for (const char* level : {"fast", "normal", "best"}) {
    SCOPED_TRACE(level);
    std::string built[2];
    for (int i = 0; i < 2; ++i) {
      const fs::path setup = dir / ("setup" + std::to_string(i));
      RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o", setup.string(),
                                 "--stub", stub, "--level", level, "--jobs", i ? "4" : "1", "-q"},
                                dir.path());
      ASSERT_EQ(r.code, 0) << r.err;
      built[i] = read_file(setup);
    }
    EXPECT_TRUE(built[0] == built[1]) << "--jobs 4 made another installer than --jobs 1";
    RunResult v = run_builder({"verify", (dir / "setup1").string(), "-q"}, dir.path());
    EXPECT_EQ(v.code, 0) << v.err;
  }
  // A plain archive too is the same for any number of threads.
  std::string packed[2];
  for (int i = 0; i < 2; ++i) {
    const fs::path ace = dir / ("tree" + std::to_string(i) + ".ace");
    RunResult r = run_builder(
        {"ace", "-o", ace.string(), "--jobs", i ? "3" : "1", "-q", (dir / "pkg1").string()},
        dir.path());
    ASSERT_EQ(r.code, 0) << r.err;
    packed[i] = read_file(ace);
  }
  EXPECT_TRUE(packed[0] == packed[1]) << "ace --jobs 3 made another archive than --jobs 1";
  ::unsetenv("SOURCE_DATE_EPOCH");
  RunResult ace_bad = run_builder(
      {"ace", "-o", (dir / "bad.ace").string(), "--jobs", "65", (dir / "pkg1").string()},
      dir.path());
  EXPECT_EQ(ace_bad.code, 2);
  EXPECT_NE(ace_bad.err.find("--jobs must be a number from 1 to 64"), std::string::npos)
      << ace_bad.err;
  for (const char* bad : {"0", "65", "x", ""}) {
    RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                               (dir / "bad").string(), "--stub", stub, "--jobs", bad},
                              dir.path());
    EXPECT_EQ(r.code, 2) << bad;
    EXPECT_NE(r.err.find("--jobs must be a number from 1 to 64"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "bad"));
  }
}

TEST(BuildTool, UsageAndHelp) {
  TempDir dir;
  RunResult r = run_builder({"--help"}, dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("build PRODUCT.toml -o SETUP"), std::string::npos);
  r = run_builder({"frobnicate"}, dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("unknown command"), std::string::npos);
  r = run_builder({"build", "x.toml"}, dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("-o SETUP"), std::string::npos);
  r = run_builder({"verify", (dir / "missing").string()}, dir.path());
  EXPECT_EQ(r.code, 1);
  write_file(dir / "plain", std::string(1000, 'p'));
  r = run_builder({"verify", (dir / "plain").string()}, dir.path());
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("not an installer"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace pmsfx::test
