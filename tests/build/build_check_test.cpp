// What pmsfx-build checks before it writes an installer: the page scripts of package 0, the
// stub, the product's packages and the links in its folders.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>

#include "build_test_util.h"

namespace pmsfx::test {
namespace {

// Runs the builder on small products in a temporary folder and judges it by its exit code, its
// stderr and whether the installer file exists. The larger tests walk a table: a row's files or
// changes go on top of a plain product, the builder runs, and the row's text is looked for in
// stderr. Three tests start from the product below, in which the folder pages becomes package 0
// and the folder files package 1. The folder is made anew for each row, so rows do not affect one
// another.
constexpr char kProduct[] =
    "[product]\nname = \"App\"\ntitle = \"App Setup\"\ndefault_path = 'C:\\APP'\npages = "
    "\"pages\"\n"
    "[[package]]\nname = \"Main\"\nsource = \"files\"\n";

// A page of lines, each ended by CR LF as OS/2 editors write them.
std::string page(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

// A text in expected together with code 0 is a warning: it is printed and the installer is still
// written.
struct PageCase {
  const char* name;
  std::map<std::string, std::string> pages;  // below pages/, besides a page1.cmd unless given
  std::vector<std::string> options;
  int code;                     // exit code of the build
  std::string expected;         // must appear on stderr (empty: stderr stays empty)
  std::string unexpected = {};  // must not appear on stderr
};

std::vector<PageCase> page_cases() {
  // On OS/2 a .cmd file is a REXX program if it begins with a comment; others belong to the
  // command shell. That is why setup.cmd, which starts with @echo off, passes in spite of its open
  // parenthesis.
  const std::string fine = page({"/* REXX */", "return 0"});
  // This is correct REXX, so the one thing to report is that page9.cmd is not in package 0. Three
  // rows build it: a warning by default, an error with --strict, silence with --no-check.
  const std::string dangling =
      page({"/* REXX */", "call inst_setbutton 101, \"page9.cmd\"", "return 0"});
  return {
      {"an unclosed parenthesis at a line's end",
       {{"page1.cmd", page({"/* REXX */", "say 'hello'", "x = (1 +", "return 0"})}},
       {},
       1,
       "pages): page page1.cmd line 3: REXX error 64.1: Syntax error while parsing"},
      {"an unmatched double quote",
       {{"page1.cmd", page({"/* REXX */", "y = \"abc"})}},
       {},
       1,
       "page page1.cmd line 2: REXX error 6.3: Unmatched double quote"},
      {"an END without DO in a helper page",
       {{"page1.cmd", fine}, {"readme.cmd", page({"/* REXX */", "", "", "", "if 1 then", "end"})}},
       {},
       1,
       "page readme.cmd line 6: REXX error 10.1"},
      {"a syntax error with --no-check",
       {{"page1.cmd", page({"/* REXX */", "x = (1 +"})}},
       {"--no-check"},
       0,
       ""},
      {"a .cmd file that is no REXX program is not translated",
       {{"page1.cmd", fine}, {"setup.cmd", "@echo off\r\nif (\r\n"}},
       {},
       0,
       ""},
      {"a button bound to a page package 0 lacks",
       {{"page1.cmd", dangling}},
       {},
       0,
       "pages): page page1.cmd line 2: inst_setbutton runs page \"page9.cmd\", "
       "which package 0 does not hold"},
      {"the same with --strict",
       {{"page1.cmd", dangling}},
       {"--strict"},
       1,
       "page9.cmd\", which package 0 does not hold (an error with --strict)"},
      {"the same with --no-check", {{"page1.cmd", dangling}}, {"--no-check", "--strict"}, 0, ""},
      {"inst_start and the three file functions, as calls and as functions",
       {{"page1.cmd",
         page({"/* REXX */", "call inst_start 'done.cmd'", "rc = inst_grabfile(\"LOGO.BMP\")",
               "call inst_viewfile 'README.TXT'", "call inst_mleview \"LICENCE.TXT\", mle"})}},
       {"--strict"},
       1,
       "line 2: inst_start runs page \"done.cmd\", which package 0 does not hold (an error with "
       "--strict; 3 more like "
       "it)"},
      {"a file function's literal, one line down",
       {{"page1.cmd", page({"/* */", "", "rc = INST_MLEVIEW('X.TXT', 5)"})}},
       {},
       0,
       "line 3: inst_mleview reads file \"X.TXT\""},
      {"names package 0 holds, in any case, below a folder, and exit",
       {{"page1.cmd",
         page({"/* REXX */", "call inst_setbutton 101, 'PAGE2.CMD'",
               "call inst_setbutton 102, \"Exit\"", "call inst_mleview 'docs\\licence.txt', mle",
               "call inst_start 'exit'"})},
        {"page2.cmd", fine},
        {"docs/LICENCE.TXT", "licence"}},
       {"--strict"},
       0,
       ""},
      {"names that only a run can tell, and literals in comments and strings",
       {{"page1.cmd",
         page({"/* REXX: call inst_setbutton 1, 'gone.cmd' */", "next = 'page' || n || '.cmd'",
               "call inst_setbutton 101, next", "call inst_grabfile 'A' || '.BMP'",
               "say \"call inst_start 'gone.cmd'\"", "call inst_setbutton 101,", "  'gone.cmd'"})}},
       {"--strict"},
       0,
       ""},
      {"the continuation comma of an argument list",
       {{"page1.cmd", page({"/* REXX */", "call inst_setbutton 101,,", "  'gone.cmd'"})}},
       {},
       0,
       "page page1.cmd line 2: inst_setbutton runs page \"gone.cmd\""},
  };
}

TEST(BuildChecks, PagesOfPackageZero) {
  for (const PageCase& c : page_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    for (const auto& [name, text] : c.pages) write_file(dir / "pages" / name, text);
    write_file(dir / "files" / "README.TXT", "read me\r\n");
    write_file(dir / "product.toml", kProduct);
    std::vector<std::string> args = {"build",  (dir / "product.toml").string(),
                                     "-o",     (dir / "setup").string(),
                                     "--stub", make_stub(dir.path()).string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run_builder(args, dir.path());
    EXPECT_EQ(r.code, c.code) << r.err;
    // An empty expectation is strict: stderr must be empty, so those rows must not print a warning
    // either.
    if (c.expected.empty())
      EXPECT_EQ(r.err, "");
    else
      EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
    // The installer has to exist exactly when the build succeeded; a refused build leaves no file
    // of that name.
    EXPECT_EQ(fs::exists(dir / "setup"), c.code == 0);
  }
}

// The product folder's extra set-up and the build's extra arguments.
struct RefusalCase {
  const char* name;
  // Runs after the plain product is written and the arguments are complete, so it can overwrite
  // files or add options. On entry args.back() is the path of the stub.
  std::function<void(const fs::path& dir, std::vector<std::string>& args)> arrange;
  std::string reason;  // must appear in the one-line error
};

std::vector<RefusalCase> refusal_cases() {
  return {
      {"a product with no packages",
       [](const fs::path& dir, std::vector<std::string>&) {
         write_file(dir / "product.toml",
                    std::string(kProduct).substr(0, std::string(kProduct).find("[[package]]")));
       },
       "product.toml: no [[package]]: the installer would have nothing to install; add a "
       "[[package]] table"},
      {"a stub that is no pmsfx stub",
       [](const fs::path&, std::vector<std::string>& args) { args.back() = "/etc/passwd"; },
       "stub /etc/passwd is not a pmsfx stub (it lacks the stub's signature); give the pmsfx-stub"},
      {"a program that is no stub",
       [](const fs::path&, std::vector<std::string>& args) {
         args.back() = (binary_dir() / "bin" / "pmsfx-build").string();
       },
       "pmsfx-build is not a pmsfx stub (it lacks the stub's signature)"},
      {"a missing stub",
       [](const fs::path& dir, std::vector<std::string>& args) {
         args.back() = (dir / "none").string();
       },
       "cannot be read (give one with --stub FILE)"},
      {"an installer given as the stub",
       [](const fs::path& dir, std::vector<std::string>& args) {
         // Builds a working installer with the good stub, under another name so that the later
         // check for a missing setup still holds. A failed ASSERT returns from this lambda alone
         // and not from the test.
         RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                                    (dir / "first").string(), "--stub", args.back()},
                                   dir);
         ASSERT_EQ(r.code, 0) << r.err;
         args.back() = (dir / "first").string();
       },
       "holds a payload marker in plain form"},
      {"a symbolic link to a file",
       [](const fs::path& dir, std::vector<std::string>&) {
         write_file(dir / "elsewhere" / "DATA.TXT", "data");
         fs::create_symlink(dir / "elsewhere" / "DATA.TXT", dir / "files" / "DATA.TXT");
       },
       "files/DATA.TXT: a symbolic link (to "},
      {"a symbolic link to a folder in package 0",
       [](const fs::path& dir, std::vector<std::string>&) {
         fs::create_directories(dir / "elsewhere");
         fs::create_directory_symlink(dir / "elsewhere", dir / "pages" / "more");
       },
       "pages/more: a symbolic link (to "},
      {"the way out is named",
       [](const fs::path& dir, std::vector<std::string>&) {
         // The target exists and lies in the same folder, yet the link is refused: without the
         // option links are not followed, wherever they lead.
         fs::create_symlink("README.TXT", dir / "files" / "COPY.TXT");
       },
       "copy what it points to into the folder, or build with --follow-symlinks"},
      {"a link that leads nowhere, followed",
       [](const fs::path& dir, std::vector<std::string>& args) {
         fs::create_symlink("MISSING.TXT", dir / "files" / "GONE.TXT");
         args.push_back("--follow-symlinks");
       },
       "files/GONE.TXT: a symbolic link to MISSING.TXT, which does not exist"},
      {"a link to a folder it stands in, followed",
       [](const fs::path& dir, std::vector<std::string>& args) {
         // The link leads from files/SUB to the product folder, which itself contains files.
         // Following it would go on to files/SUB/files/SUB without end, so the builder has to
         // notice the loop.
         fs::create_directory_symlink("..", dir / "files" / "SUB");
         args.push_back("--follow-symlinks");
       },
       "files/SUB: a symbolic link to .., a folder it stands in"},
  };
}

TEST(BuildChecks, RefusalsNameTheFileAndTheWayOut) {
  for (const RefusalCase& c : refusal_cases()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "pages" / "page1.cmd", "/* REXX */\r\nreturn 0\r\n");
    write_file(dir / "files" / "README.TXT", "read me\r\n");
    write_file(dir / "product.toml", kProduct);
    std::vector<std::string> args = {"build",  (dir / "product.toml").string(),
                                     "-o",     (dir / "setup").string(),
                                     "--stub", make_stub(dir.path()).string()};
    c.arrange(dir.path(), args);
    if (args[5] == "--follow-symlinks")
      std::swap(args[5], args.back());  // keep the stub last but one
    RunResult r = run_builder(args, dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // A single newline means that the whole error, advice included, stands on one line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    EXPECT_FALSE(fs::exists(dir / "setup"));
  }
}

// The sample's pages name only pages and files package 0 holds.
TEST(BuildChecks, TheSamplePassesStrictChecksWithTheRealStub) {
  TempDir dir;
  // With --strict a missing name would fail the build, and the empty stderr rules out other
  // warnings as well.
  RunResult r =
      run_builder({"build", (source_dir() / "examples" / "sample" / "product.toml").string(), "-o",
                   (dir / "setup").string(), "--strict", "--stub",
                   (binary_dir() / "bin" / "pmsfx-stub").string()},
                  dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

TEST(BuildChecks, FollowedLinksAreListedAndCarried) {
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "/* REXX */\r\nreturn 0\r\n");
  write_file(dir / "shared" / "COMMON.DLL", "common code");
  write_file(dir / "shared" / "sub" / "X.TXT", "x");
  write_file(dir / "files" / "README.TXT", "read me\r\n");
  // The targets lie outside the product's folders, one a file and one a folder, so their contents
  // can reach the installer through the links alone.
  fs::create_symlink(dir / "shared" / "COMMON.DLL", dir / "files" / "COMMON.DLL");
  fs::create_directory_symlink(dir / "shared" / "sub", dir / "files" / "SUB");
  write_file(dir / "product.toml", kProduct);
  RunResult r =
      run_builder({"build", (dir / "product.toml").string(), "-o", (dir / "setup").string(),
                   "--follow-symlinks", "--stub", make_stub(dir.path()).string()},
                  dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(
      r.err.find("pmsfx-build: followed the symbolic link package 1 (" + (dir / "files").string() +
                 "): COMMON.DLL -> " + (dir / "shared" / "COMMON.DLL").string() + "\n"),
      std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("SUB -> "), std::string::npos) << r.err;
  // Package 1 is unpacked again to show that the installer carries the contents and not the links;
  // SUB comes out as a folder with its file.
  r = run_builder({"extract", (dir / "setup").string(), "-p", "1", "-d", (dir / "out").string()},
                  dir.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(read_file(dir / "out" / "COMMON.DLL"), "common code");
  EXPECT_EQ(read_file(dir / "out" / "SUB" / "X.TXT"), "x");
}

struct MessageCase {
  const char* name;
  std::string product;  // the [product] table's keys besides pages
  std::string message;  // must appear in the one-line error
};

TEST(BuildChecks, MessagesSayWhatToWriteInstead) {
  const MessageCase cases[] = {
      {"a backslash escape TOML does not know",
       "name = 'A'\ntitle = 'T'\ndefault_path = \"C:\\APPS\"\n",
       "product.toml: line 4, column 20: Error while parsing string: unknown escape sequence "
       "'\\A'; in a "
       "double-quoted string a backslash starts an escape: write the value in single quotes, as in "
       "default_path = "
       "'C:\\APPS'"},
      {"an escape that makes a line end",
       "name = 'A'\ntitle = 'T'\ndefault_path = \"C:\\new\"  # the destination\n",
       "product.toml: line 4: a backslash in a double-quoted string starts an escape, which made a "
       "control character "
       "of it; write the value in single quotes: default_path = 'C:\\new'  # the destination"},
      {"a title with a dash", "name = 'A'\ntitle = 'My App - Setup'\ndefault_path = 'C:\\A'\n",
       "[product] title contains \"-\", which the installer header cannot carry (the header uses "
       "\"-\" between its "
       "fields and \"~\" between its sections); write \"My App Setup\" instead"},
      {"a name with a tilde", "name = '~A~'\ntitle = 'T'\ndefault_path = 'C:\\A'\n",
       "[product] name contains \"~\", which the installer header cannot carry (the header uses "
       "\"-\" between its "
       "fields and \"~\" between its sections); write \"A\" instead"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    write_file(dir / "pages" / "page1.cmd", "/* REXX */\r\nreturn 0\r\n");
    write_file(dir / "files" / "README.TXT", "read me\r\n");
    // The row's keys must directly follow the [product] line, because the line numbers in the
    // expected messages count from there.
    write_file(
        dir / "product.toml",
        "[product]\n" + c.product + "pages = 'pages'\n[[package]]\nname = 'M'\nsource = 'files'\n");
    RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                               (dir / "setup").string(), "--stub", make_stub(dir.path()).string()},
                              dir.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  }
}

}  // namespace
}  // namespace pmsfx::test
