// What pmsfx-build refuses so that no installer it makes or reads can climb out of its
// destination or break a one-line record: names in `ace`, control characters in header
// fields, damaged names and cut archives in `list`/`verify`, links in `extract`'s folder.
#include <algorithm>

#include "build_test_util.h"
#include "payload/payload_writer.h"
#include "support/ace_archive.h"

namespace pmsfx::test {
namespace {

// Holds r to the form of a refusal: exit code 1, the program's prefix, one line, and each of parts
// somewhere in it. These are EXPECTs, so one run reports every mismatch and the caller goes on to
// its own checks.
void expect_one_line_refusal(const RunResult& r, const std::vector<std::string>& parts) {
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.err.rfind("pmsfx-build: ", 0), 0u) << r.err;
  // A name or value echoed raw with its line feed would raise the count to 2, which is how an
  // unescaped character shows.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
  for (const std::string& part : parts) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
}

struct AceRefusal {
  const char* label;
  std::vector<std::string> files;  // below the folder given to ace
  std::vector<std::string> said;   // in the one-line error: the file and the rule
};

TEST(AceRefuses, NamesBuildRefuses) {
  // The expected texts hold the name in escaped form: the byte 0x1B appears as the four characters
  // \x1B. The case pairs need a host file system that tells letter case apart; elsewhere each pair
  // would merge and leave no clash to refuse.
  const AceRefusal cases[] = {
      {"case_twins",
       {"BIN/A.EXE", "BIN/a.exe"},
       {"only in letter case", "BIN\\A.EXE", "BIN\\a.exe"}},
      {"case_twin_folders",
       {"BIN/A.EXE", "bin/B.EXE"},
       {"only in letter case", "\"bin\" and \"BIN\""}},
      {"newline", {"bad\nname.txt"}, {"bad\\x0Aname.txt", "control character, LF"}},
      {"escape", {"bad\x1bname.txt"}, {"bad\\x1Bname.txt", "control character, 0x1B"}},
      {"trailing_dot", {"name."}, {"name.", "ending in \".\""}},
      {"trailing_blank", {"name "}, {"ending in \" \""}},
  };
  for (const AceRefusal& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    for (const std::string& f : c.files) write_file(dir / "in" / f, "x");
    RunResult r =
        run_builder({"ace", "-o", (dir / "out.ace").string(), (dir / "in").string()}, dir.path());
    std::vector<std::string> said = c.said;
    said.push_back((dir / "in").string() + "/");  // the host file is named
    expect_one_line_refusal(r, said);
    // A refusal leaves neither the archive nor its .partial file behind.
    EXPECT_FALSE(fs::exists(dir / "out.ace"));
    EXPECT_FALSE(fs::exists(dir / "out.ace.partial"));
  }
}

constexpr char kProduct[] =
    "[product]\nname = \"App\"\nversion = \"2.0\"\ntitle = \"App Setup\"\ndefault_path = "
    "'C:\\APP'\n"
    "pages = \"pages\"\n[[package]]\nname = \"Main\"\nsource = \"files\"\n";

TEST(BuildRefuses, ControlCharactersInHeaderFieldsNamingTheField) {
  // Escapes in double-quoted strings are refused where TOML is read, with the line and the
  // single-quoted form; a raw line end in a multi-line string reaches the field check.
  const struct {
    const char* label;
    // A doubled backslash in these literals reaches TOML as an escape, while a single \n is a real
    // line end. So '''REM A\nDEVICE=...''' gets through the TOML reader and is refused by table
    // number and key instead of by line.
    std::string toml;
    std::vector<std::string> said;
  } cases[] = {
      {"name",
       "[product]\nname = \"App\\r\\nX\"\ntitle = \"T\"\ndefault_path = 'C:\\APP'\n"
       "pages = \"pages\"\n[[package]]\nname = \"Main\"\nsource = \"files\"\n",
       {"line 2", "control character", "name = 'App\\r\\nX'"}},
      {"line record escape",
       std::string(kProduct) +
           "[[line]]\npackage = 1\nline = \"REM A\\r\\nDEVICE=C:\\\\EVIL.SYS\"\n",
       {"line 12", "control character"}},
      {"line record raw line end",
       std::string(kProduct) + "[[line]]\npackage = 1\nline = '''REM A\nDEVICE=C:\\EVIL.SYS'''\n",
       {"[[line]] 1 'line' holds a control character (LF)"}},
      {"set value raw line end",
       std::string(kProduct) + "[[set]]\npackage = 1\nname = \"X\"\nvalue = '''A\nB'''\nmode = 2\n",
       {"[[set]] 1 'value' holds a control character (LF)"}},
      {"package name",
       "[product]\nname = \"App\"\ntitle = \"T\"\ndefault_path = 'C:\\APP'\npages = \"pages\"\n"
       "[[package]]\nname = \"Ma\\u0000in\"\nsource = \"files\"\n",
       {"line 7", "control character"}},
      {"setup string",
       std::string(kProduct) + "[[folder]]\npackage = 1\ntitle = \"F\"\nsetup = \"A=1\\u001b\"\n",
       {"line 13", "control character"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    write_file(dir / "pages" / "page1.cmd", "return 0\r\n");
    write_file(dir / "files" / "README.TXT", "x");
    write_file(dir / "product.toml", c.toml);
    RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                               (dir / "setup").string(), "--stub", make_stub(dir.path()).string()},
                              dir.path());
    expect_one_line_refusal(r, c.said);
    // No installer may be left behind, even where the TOML was read and only the field check
    // refused.
    EXPECT_FALSE(fs::exists(dir / "setup"));
  }
  // A TAB is an ordinary character of a value.
  TempDir dir;
  write_file(dir / "pages" / "page1.cmd", "return 0\r\n");
  write_file(dir / "files" / "README.TXT", "x");
  // The TAB is written as an escape here, so it is the character that decides, not the use of an
  // escape.
  write_file(dir / "product.toml",
             std::string(kProduct) + "[[line]]\npackage = 1\nline = \"REM\\tA\"\n");
  RunResult r = run_builder({"build", (dir / "product.toml").string(), "-o",
                             (dir / "setup").string(), "--stub", make_stub(dir.path()).string()},
                            dir.path());
  EXPECT_EQ(r.code, 0) << r.err;
}

// An installer written byte by byte: header and package 1's archive as given.
fs::path hostile_installer(const fs::path& dir, const std::string& archive,
                           PayloadHeader header = {}) {
  // A count of 0 marks a header the caller left empty, which then gets good values for two
  // packages. A caller that sets package_count keeps its header exactly as given, so it must fill
  // in the names itself.
  if (header.package_count == 0) {
    header.app_name = "App";
    header.installer_title = "App Setup";
    header.default_path = "C:\\APP";
    header.package_count = 2;
    header.package_names = {"Installer", "Main"};
  }
  // Package 0 is a good archive, so what a command reports comes from package 1 or from the
  // header.
  const std::string pages = ace_archive({{"page1.cmd", "return 0"}}, 0, not_solid());
  fs::path setup = dir / "setup";
  write_file(setup, "stub" + payload_bytes(header, {{1, pages}, {1, archive}}));
  return setup;
}

TEST(ListAndVerify, ReportDamagedNamesCutArchivesAndIncompleteHeaders) {
  EncoderOptions stored;
  // Stored data keeps its length: B.TXT takes 3000 bytes at the end of the archive, so taking 100
  // off cuts its data. Compressed, 3000 equal letters would shrink to so little that the same cut
  // could reach into a header.
  stored.store_only = true;
  const std::string whole =
      ace_archive({{"A.TXT", "first"}, {"B.TXT", std::string(3000, 'b')}}, 0, stored);
  const struct {
    const char* label;
    std::string archive;
    PayloadHeader header;
    std::string said;
  } cases[] = {
      {"climbing name",
       ace_archive({{"OK.TXT", "ok"}, {"..\\..\\CONFIG.SYS", "x"}}, 0),
       {},
       "entry '..\\..\\CONFIG.SYS' is damaged: its name has a \"..\" component"},
      {"empty component", ace_archive({{"A\\\\B", "x"}}, 0), {}, "its name has an empty component"},
      {"line break", ace_archive({{"A\r\nB", "x"}}, 0), {}, "entry 'A\\x0D\\x0AB' is damaged"},
      {"cut inside data",
       whole.substr(0, whole.size() - 100),
       {},
       "the archive ends inside the data of entry 'B.TXT'"},
      {"cut inside a header",
       whole.substr(0, whole.find("B.TXT") - 10),
       {},
       "the archive ends inside the header after entry 'A.TXT'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    // The section keeps the archive's whole size: the file just ends early.
    fs::path setup = hostile_installer(dir.path(), c.archive);
    // The archives with bad names are smaller than whole too, so the label decides which cases are
    // cut.
    if (c.archive.size() < whole.size() && std::string(c.label).rfind("cut", 0) == 0) {
      setup = hostile_installer(dir.path(), whole);
      // Takes as many bytes off the file as the case lacks, 100 for the cut inside data. This
      // works because package 1's archive is written last, so the file's end is the archive's end.
      fs::resize_file(setup, fs::file_size(setup) - (whole.size() - c.archive.size()));
    }
    RunResult verify = run_builder({"verify", setup.string()}, dir.path());
    expect_one_line_refusal(verify, {c.said});
    RunResult list = run_builder({"list", setup.string()}, dir.path());
    EXPECT_EQ(list.code, 1) << list.err;
    EXPECT_NE(list.err.find(c.said), std::string::npos) << list.err;
    EXPECT_EQ(list.out.find('\r'), std::string::npos) << "names are printed on one line";
    RunResult extract =
        run_builder({"extract", setup.string(), "-d", (dir / "out").string()}, dir.path());
    EXPECT_EQ(extract.code, 1) << extract.err;
    // Without -p, package 1 unpacks into out/1, so ..\..\CONFIG.SYS would climb from there to out
    // and then to dir, which is where this looks.
    EXPECT_FALSE(fs::exists(dir / "CONFIG.SYS"));
  }

  PayloadHeader incomplete;
  incomplete.app_name = "App\r\n<FileInst>,C:\\CONFIG.SYS";
  // A count other than 0 stops hostile_installer from replacing this header with its good one.
  incomplete.package_count = 2;
  incomplete.package_names = {"Installer", "Main"};
  TempDir dir;
  fs::path setup = hostile_installer(dir.path(), whole, incomplete);
  for (const char* command : {"list", "verify"})
    expect_one_line_refusal(
        run_builder({command, setup.string()}, dir.path()),
        {"the installer header is incomplete: app_name holds a control character (CR)"});
  incomplete.app_name = "App";
  incomplete.package_count = 21;
  // As many names as the count says, so that the names agree with it and the limit of 20 is what
  // is broken.
  incomplete.package_names.assign(21, "P");
  setup = hostile_installer(dir.path(), whole, incomplete);
  expect_one_line_refusal(run_builder({"list", setup.string()}, dir.path()),
                          {"package count 21 is not a number from 1 to 20"});
}

TEST(ExtractAndUnace, NeverWriteThroughALinkInTheOutputFolder) {
  // One entry below a folder and one at the top, so that a planted folder link and a planted file
  // link each lie in the way of an entry.
  const std::string archive = ace_archive({{"SUB\\X.TXT", "evil"}, {"Y.TXT", "evil"}}, 0);
  for (const char* planted : {"SUB", "Y.TXT"}) {
    for (const char* command : {"extract", "unace"}) {
      SCOPED_TRACE(std::string(command) + " over " + planted);
      TempDir dir;
      write_file(dir / "outside" / "Y.TXT", "the user's own");
      fs::create_directories(dir / "out");
      if (std::string(planted) == "SUB")
        fs::create_directory_symlink(dir / "outside", dir / "out" / "SUB");
      else
        fs::create_symlink(dir / "outside" / "Y.TXT", dir / "out" / "Y.TXT");
      RunResult r;
      if (std::string(command) == "extract") {
        fs::path setup = hostile_installer(dir.path(), archive);
        // With -p 1 the entries go straight into out, where the link is planted, and not into
        // out/1.
        r = run_builder({"extract", setup.string(), "-p", "1", "-d", (dir / "out").string()},
                        dir.path());
      } else {
        write_file(dir / "a.ace", archive);
        r = run_builder({"unace", (dir / "a.ace").string(), "-d", (dir / "out").string()},
                        dir.path());
      }
      expect_one_line_refusal(r, {(dir / "out" / planted).string(), "a link in the output folder"});
      // If followed, the SUB link would put X.TXT into outside, and the Y.TXT link would replace
      // the user's text with "evil".
      EXPECT_FALSE(fs::exists(dir / "outside" / "X.TXT"));
      EXPECT_EQ(read_file(dir / "outside" / "Y.TXT"), "the user's own");
    }
  }
  // Without -p each package goes into a folder of its own in the output folder: a link
  // planted under a package's number is refused like any other.
  TempDir dir;
  write_file(dir / "outside" / "Y.TXT", "the user's own");
  fs::create_directories(dir / "out");
  fs::create_directory_symlink(dir / "outside", dir / "out" / "1");
  RunResult r = run_builder(
      {"extract", hostile_installer(dir.path(), archive).string(), "-d", (dir / "out").string()},
      dir.path());
  expect_one_line_refusal(r, {(dir / "out" / "1").string(), "a link in the output folder"});
  EXPECT_FALSE(fs::exists(dir / "outside" / "SUB"));
  EXPECT_EQ(read_file(dir / "outside" / "Y.TXT"), "the user's own");
  // Package 0 has no link in its way and comes first by number, so its missing folder shows that
  // package 1's link is found before package 0 is written.
  EXPECT_FALSE(fs::exists(dir / "out" / "0")) << "refused before anything is written";
}

}  // namespace
}  // namespace pmsfx::test
