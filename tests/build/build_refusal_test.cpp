// What pmsfx-build refuses to build, and that it says why.
#include <algorithm>

#include "build_test_util.h"

namespace pmsfx::test {
namespace {

constexpr char kProduct[] =
    "[product]\nname = \"App\"\nversion = \"2.0\"\ntitle = \"App Setup\"\ndefault_path = "
    "'C:\\APP'\n"
    "pages = \"pages\"\n[[package]]\nname = \"Main\"\nsource = \"files\"\n";

struct Refusal {
  const char* name;
  std::string toml;                 // the whole description
  std::string reason;               // must appear in the one-line error
  std::string extra_file = {};      // a file to add below files/ (relative name)
  bool without_first_page = false;  // no page1.cmd in pages/
};

std::string records(const char* kind, int n, const std::string& body) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string("[[") + kind + "]]\n" + body + "\n";
  return s;
}

std::vector<Refusal> refusals() {
  std::string many_packages = kProduct;
  for (int i = 0; i < 19; ++i) many_packages += "[[package]]\nname = \"P\"\nsource = \"files\"\n";
  return {
      {"dash in a header field",
       std::string(kProduct) + "",
       "",
       {},
       false},  // placeholder replaced below
      {"tilde in a record field",
       std::string(kProduct) + "[[line]]\npackage = 1\nline = \"REM ~\"\n",
       "[[line]] 1 'line' contains \"~\""},
      {"more than 20 packages", many_packages, "21 packages"},
      {"a list of 5000 characters",
       std::string(kProduct) +
           records("folder", 50, "package = 1\ntitle = \"" + std::string(95, 't') + "\""),
       "[[folder]] list is 5"},
      {"a record with the wrong number of fields",
       std::string(kProduct) + "[[shadow]]\npackage = 1\ntitle = \"a,b\"\n",
       "wrong number of fields"},
      {"package number 0", std::string(kProduct) + "[[set]]\npackage = 0\nname = \"X\"\n",
       "package 0 is outside 1-19"},
      {"package number 20", std::string(kProduct) + "[[path]]\npackage = 20\nname = \"LIBPATH\"\n",
       "package 20 is outside 1-19"},
      {"a package that does not exist",
       std::string(kProduct) + "[[path]]\npackage = 3\nname = \"LIBPATH\"\n",
       "package 3 does not exist"},
      {"no page1.cmd in package 0", kProduct, "no page1.cmd", {}, true},
      {"a name with a character OS/2 cannot hold", kProduct, "cannot hold (?)", "what?.txt"},
      {"a name that makes too long a path", kProduct, "the installer writes at most 259",
       std::string(120, 'd') + "/" + std::string(140, 'f')},
      {"names that differ only in letter case", kProduct, "only in letter case", "readme.txt"},
      {"unknown key", std::string(kProduct) + "colour = \"red\"\n", "unknown key 'package.colour'"},
      {"unknown record key", std::string(kProduct) + "[[folder]]\npackage = 1\ntitel = \"x\"\n",
       "unknown key 'folder.titel'"},
      {"unknown table", std::string(kProduct) + "[[icon]]\npackage = 1\n", "unknown key 'icon'"},
      {"a record without package", std::string(kProduct) + "[[folder]]\ntitle = \"x\"\n",
       "needs 'package'"},
      {"a second line record",
       std::string(kProduct) + records("line", 2, "package = 1\nline = \"REM\""),
       "only the first [[line]]"},
      {"a default path without drive",
       "[product]\nname = \"A\"\ntitle = \"T\"\ndefault_path = 'APP'\npages = \"pages\"\n",
       "must start with a drive letter"},
      {"a syntax error", std::string(kProduct) + "[[folder\n", "line 10"},
  };
}

TEST(BuildRefusals, EachReasonIsNamedAndNothingIsWritten) {
  std::vector<Refusal> table = refusals();
  table[0].toml =
      "[product]\nname = \"My-App\"\ntitle = \"T\"\ndefault_path = 'C:\\APP'\npages = \"pages\"\n";
  table[0].reason = "[product] name contains \"-\"";
  for (const Refusal& c : table) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (!c.without_first_page) write_file(dir / "pages" / "page1.cmd", "return 0\r\n");
    write_file(dir / "pages" / "page2.cmd", "return 0\r\n");
    write_file(dir / "files" / "README.TXT", "read me\r\n");
    if (!c.extra_file.empty()) write_file(dir / "files" / c.extra_file, "x");
    write_file(dir / "product.toml", c.toml);
    RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                               (dir / "setup").string(), "--stub", make_stub(dir.path()).string()},
                              dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("pmsfx-build: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(dir / "setup"));
    EXPECT_FALSE(fs::exists(dir / "setup.partial"));
  }
}

TEST(BuildRefusals, MissingTextKeysOfARecordAreEmpty) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "return 0\r\n");
  write_file(dir / "files" / "a.txt", "a");
  write_file(dir / "product.toml", std::string(kProduct) +
                                       "[[program]]\npackage = 1\ntitle = \"Run\"\n"
                                       "[[set]]\npackage = 1\nname = \"A\"\n");
  RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                             (dir / "setup").string(), "--stub", make_stub(dir.path()).string()},
                            dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  r = run_builder({"list", (dir / "setup").string()}, dir.path());
  EXPECT_NE(r.out.find("program_list     1,Run,,,,,,\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("config_set_list  1,A,,,\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ask_overwrite    yes\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace pmsfx::test
