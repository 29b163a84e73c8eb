// The sample installer after an install: --installed, --verify and --repair as a user runs
// them, with the answers of a response file, over logs this installer wrote and logs from
// installers that wrote none of the newer lines.
#include <functional>

#include "../e2e/e2e_support.h"

namespace pmsfx::e2e {
namespace {

// These are paths as the installer prints and logs them. Tests compare them with its output
// directly, and pass them through box_.host() wherever the file on the host is meant.
const std::string kIni = "C:\\APPS\\SAMPLE\\SAMPLE.INI";
const std::string kReadme = "C:\\APPS\\SAMPLE\\README.TXT";
const std::string kManual = "C:\\APPS\\SAMPLE\\MANUAL.TXT";
const std::string kLog = "C:\\OS2\\INSTALL\\DODODI.LOG";

// The source tree is laid out differently from the installed one: program/SAMPLE.INI lands as
// SAMPLE.INI directly in C:\APPS\SAMPLE. Tests therefore name the source path here and the
// installed path apart.
std::string sample_bytes(const std::string& source) {
  return read_file(sample_dir() / "files" / source);
}

class Maintenance : public ::testing::Test {
 protected:
  // Each test starts from a real installation with the default wizard answers. A failed ASSERT
  // here also keeps the test body from running, so no test works on half an installation.
  void SetUp() override {
    RunResult r = box_.run(response_for(Wizard{}));
    ASSERT_EQ(r.code, 0) << r.err;
  }
  // The installer with one of the maintenance options; steps answer its questions.
  RunResult run(const std::vector<std::string>& options, const std::string& steps = "") const {
    // The sandbox takes the answers first and the options second, the reverse of this helper's
    // order.
    return box_.run(steps, options);
  }
  // The change gets the whole log text and returns the whole new text, which replaces the file.
  // The method can be const because the file changes and not the fixture.
  void rewrite_log(const std::function<std::string(const std::string&)>& change) const {
    write_file(box_.host(kLog), change(box_.log()));
  }
  Sandbox box_;
};

TEST_F(Maintenance, InstallChangeVerifyRepairVerify) {
  RunResult r = run({"--installed"});
  EXPECT_EQ(r.code, 0) << r.err;
  // The same row is expected again at the end of the test, so neither the user's change nor the
  // repair may alter how the installation is listed.
  EXPECT_EQ(r.out, "Sample\t1.0\tC:\\APPS\\SAMPLE\t8\tinstalled\n");
  r = run({"--verify"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Sample 1.0 in C:\\APPS\\SAMPLE: nothing differs\n");

  // Other bytes than the installed ones are enough for one difference, and a difference makes the
  // exit code 1 instead of 0.
  write_file(box_.host(kIni), "changed by the user\r\n");
  r = run({"--verify"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out, "changed file: " + kIni + "\nSample 1.0 in C:\\APPS\\SAMPLE: 1 difference\n");

  // The log is kept as text before the repair, so the later comparison notices even one added
  // line.
  const std::string log_before = box_.log();
  // The pattern names SAMPLE.INI, so the answer serves a question about that file. A question that
  // no pattern matches would end the run with code 4, as a later test shows.
  r = run({"--repair"}, "answer \"Overwrite file *SAMPLE.INI*\" yes\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "put back: " + kIni + "\nSample 1.0 in C:\\APPS\\SAMPLE: nothing differs\n");
  EXPECT_EQ(box_.read(kIni), sample_bytes("program/SAMPLE.INI"));
  // A repair gives the file its source's time as well as its bytes. A distance of up to 2 passes,
  // so a time that was rounded on the way does not fail the test.
  EXPECT_LE(
      std::abs(mtime_of(box_.host(kIni)) - mtime_of(sample_dir() / "files/program/SAMPLE.INI")), 2);
  EXPECT_EQ(box_.log(), log_before) << "a repair adds nothing to the log";
  // No working file with .pmsfx- in its name may stay behind. The iterator does not go into
  // subfolders, which is enough here because SAMPLE.INI lies directly in this folder.
  for (const auto& e : fs::directory_iterator(box_.host("C:\\APPS\\SAMPLE")))
    EXPECT_EQ(e.path().filename().string().find(".pmsfx-"), std::string::npos) << e.path();

  // The destination is given as a separate argument here; the form with an equals sign is used in
  // the test with two destinations.
  r = run({"--verify", "C:\\APPS\\SAMPLE"});
  EXPECT_EQ(r.code, 0) << r.err;
  r = run({"--installed"});
  EXPECT_EQ(r.out, "Sample\t1.0\tC:\\APPS\\SAMPLE\t8\tinstalled\n");
}

// Two changed files and a missing one; the answers to the overwrite question decide.
struct RepairCase {
  const char* label;
  std::string steps;
  // What holds after the run: for the first two, the file has the sample's bytes again; for the
  // manual, which was deleted, that it exists.
  bool ini_back, readme_back, manual_back;
  int code;
};
// GoogleTest finds this function by the argument's namespace and prints the label in a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.label; }

class RepairAnswers : public Maintenance, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(RepairAnswers, PutBackWhatTheAnswersAllow) {
  const RepairCase& c = GetParam();
  // SetUp has already installed and logged the files, so these writes and the removal count as the
  // user's changes.
  write_file(box_.host(kIni), "changed\r\n");
  write_file(box_.host(kReadme), "changed too\r\n");
  fs::remove(box_.host(kManual));
  RunResult r = run({"--repair"}, c.steps);
  EXPECT_EQ(r.code, c.code) << r.out << r.err;
  // Both sides are truth values, so one line serves the cases that expect the file back and those
  // that expect it to stay changed.
  EXPECT_EQ(box_.read(kIni) == sample_bytes("program/SAMPLE.INI"), c.ini_back) << r.out;
  EXPECT_EQ(box_.read(kReadme) == sample_bytes("docs/README.TXT"), c.readme_back) << r.out;
  EXPECT_EQ(box_.exists(kManual), c.manual_back) << r.out;
  // Existence was compared above; the bytes are looked at only where the case expects the file to
  // return.
  if (c.manual_back) {
    EXPECT_EQ(box_.read(kManual), sample_bytes("docs/MANUAL.TXT"));
  }
}

// The code is 0 only where all three files come back, and 1 as soon as one does not. Cancel also
// leaves the missing manual out, although No still lets it return without a question: cancelling
// ends the whole repair, while No skips one file. The labels become part of the test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, RepairAnswers,
    ::testing::Values(
        RepairCase{"Yes", "answer \"Overwrite file *\" yes\n", true, true, true, 0},
        // A missing file is put back without a question.
        RepairCase{"No", "answer \"Overwrite file *\" no\n", false, false, true, 1},
        RepairCase{"NoForOne",
                   // The later answer wins where both match.
                   "answer \"Overwrite file *\" yes\nanswer \"Overwrite file *README.TXT*\" no\n",
                   true, false, true, 1},
        // All at the first question: the second file is not asked about.
        RepairCase{"All", "answer \"Overwrite file *SAMPLE.INI*\" all\n", true, true, true, 0},
        RepairCase{"Cancel", "answer \"Overwrite file *\" cancel\n", false, false, false, 1}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Maintenance, AQuestionWithoutAnAnswerEndsWithCodeFour) {
  write_file(box_.host(kIni), "changed\r\n");
  // No steps are passed, so the overwrite question finds no answer. The run has to stop with its
  // own code, 4, and must not take silence for a yes.
  RunResult r = run({"--repair"});
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_EQ(box_.read(kIni), "changed\r\n");
}

TEST_F(Maintenance, AFullDiskBringsTheOldFileBackAndLeavesNoHiddenOne) {
  write_file(box_.host(kIni), "changed\r\n");
  // The fault is set after SetUp has finished, so the installation itself runs without it and only
  // the repair meets the full disk.
  box_.env = "PMSFX_FAULT=write:1:ENOSPC ";
  RunResult r = run({"--repair"}, "answer \"Overwrite file *\" yes\n");
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("could not put back: " + kIni), std::string::npos) << r.out;
  // The user agreed to the overwrite, yet the changed text must still be there: a failed repair
  // may not cost the user the file that it was about to replace.
  EXPECT_EQ(box_.read(kIni), "changed\r\n");
  for (const auto& e : fs::directory_iterator(box_.host("C:\\APPS\\SAMPLE")))
    EXPECT_EQ(e.path().filename().string().find(".pmsfx-"), std::string::npos) << e.path();
}

TEST_F(Maintenance, TheQuestionIsPictured) {
  write_file(box_.host(kIni), "changed\r\n");
  const fs::path shots = box_.root() / "shots";
  RunResult r =
      run({"--repair", "--screenshots", shots.string()}, "answer \"Overwrite file *\" yes\n");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string index = read_file(shots / "index.txt");
  EXPECT_NE(index.find("\tdialog"), std::string::npos) << index;
  // The first field of the index, up to the first tab, names a picture in the same folder. Without
  // a tab, substr would take the whole text, no such file would exist, and the check would fail
  // rather than crash.
  EXPECT_TRUE(fs::exists(shots / index.substr(0, index.find('\t')))) << index;
}

// The log as an installer before <InstallPath>, <FileCRC>, <WPSReplaced> and <Completed>
// wrote it.
std::string old_format(const std::string& log) {
  std::string out;
  for (const std::string& line : split_lines(log)) {
    // rfind with position 0 can match only at the start of the line, so a tag that appears further
    // along does not remove it.
    bool newer = false;
    for (const char* tag : {"<InstallPath>", "<FileCRC>", "<WPSReplaced>", "<Completed>"})
      newer = newer || line.rfind(tag, 0) == 0;
    if (!newer) out += line + "\r\n";
  }
  return out;
}

TEST_F(Maintenance, OldFormatLogIsVerifiedAgainstThePayload) {
  rewrite_log(old_format);
  // Without this check the test could pass on a log that still has its CRC lines, and would then
  // prove nothing about older logs.
  ASSERT_EQ(box_.log().find("<FileCRC>"), std::string::npos);
  RunResult r = run({"--installed"});
  // The row equals that of a new log, so destination and state must come out of the lines that are
  // left.
  EXPECT_EQ(r.out, "Sample\t1.0\tC:\\APPS\\SAMPLE\t8\tinstalled\n");
  write_file(box_.host(kReadme), "changed\r\n");
  r = run({"--verify"});
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(r.out, "changed file: " + kReadme + "\nSample 1.0 in C:\\APPS\\SAMPLE: 1 difference\n");
  r = run({"--repair"}, "answer \"Overwrite file *\" yes\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(box_.read(kReadme), sample_bytes("docs/README.TXT"));
}

TEST_F(Maintenance, AnotherVersionIsVerifiedButNotRepaired) {
  rewrite_log([](const std::string& log) {
    std::string text = log;
    // "<Version>,1.0" is 13 characters long: 9 for the tag, 1 for the comma, 3 for the number. If
    // the text were not found, replace would throw and the test would fail instead of running on
    // an unchanged log.
    text.replace(text.find("<Version>,1.0"), 13, "<Version>,0.9");
    return text;
  });
  write_file(box_.host(kIni), "changed\r\n");
  RunResult r = run({"--verify"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("changed file: " + kIni), std::string::npos) << r.out;
  // Even with a yes ready for each overwrite question, the repair has to refuse before it writes:
  // this payload's files belong to 1.0, and putting them into a 0.9 installation would mix the
  // two.
  r = run({"--repair"}, "answer \"Overwrite file *\" yes\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "cannot repair Sample 0.9 in C:\\APPS\\SAMPLE: this installer holds version 1.0\n");
  EXPECT_EQ(box_.read(kIni), "changed\r\n");
}

// A section that names C:\CONFIG.SYS as one of its files: the payload does not hold it, so
// neither a verification against the payload nor a repair goes near it.
struct ForgedCase {
  const char* label;
  // Takes the log as the installation left it and returns it with a section added that lists
  // CONFIG.SYS as an installed file.
  std::function<std::string(const std::string&)> forge;
  std::string verify_line;  // what --verify says of CONFIG.SYS (empty: nothing)
};
void PrintTo(const ForgedCase& c, std::ostream* os) { *os << c.label; }

class ForgedLine : public Maintenance, public ::testing::WithParamInterface<ForgedCase> {};

TEST_P(ForgedLine, ConfigSysIsNeverTouched) {
  const ForgedCase& c = GetParam();
  rewrite_log(c.forge);
  // Read after the installation, so the lines that the installer itself added to CONFIG.SYS are
  // part of the text that has to stay the same.
  const std::string config = box_.read("C:\\CONFIG.SYS");
  RunResult r = run({"--verify"});
  // The line break in the pattern matters: it matches a line that ends with the path, such as
  // "changed file: C:\CONFIG.SYS", but not "missing CONFIG.SYS line: C:\CONFIG.SYS: RUN=...",
  // where more text follows the path.
  EXPECT_EQ(r.out.find("C:\\CONFIG.SYS\n") != std::string::npos, !c.verify_line.empty()) << r.out;
  if (!c.verify_line.empty()) {
    EXPECT_NE(r.out.find(c.verify_line), std::string::npos) << r.out;
  }
  r = run({"--repair"}, "answer \"Overwrite file *\" yes\n");
  // The blanket yes above would permit an overwrite, so only the payload check can keep the file
  // as it was.
  EXPECT_EQ(box_.read("C:\\CONFIG.SYS"), config) << r.out;
  if (!c.verify_line.empty()) {
    EXPECT_NE(r.out.find("not in this installer: C:\\CONFIG.SYS"), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sections, ForgedLine,
    ::testing::Values(ForgedCase{"OldSection",
                                 [](const std::string& log) {
                                   // The whole log is turned into the old format first, then gets
                                   // a section without destination or CRC. Nothing recorded can be
                                   // compared with CONFIG.SYS, so --verify is expected to say
                                   // nothing of it.
                                   return old_format(log) +
                                          "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n"
                                          "<FileInst>,C:\\CONFIG.SYS\r\n";
                                 },
                                 ""},
                      ForgedCase{
                          "NewSectionWithAWrongCrc",
                          [](const std::string& log) {
                            // The intact log gets a section with a destination and a CRC line that
                            // claims a size of 1. CONFIG.SYS is longer than that, so --verify has
                            // a recorded value to compare and reports a change; the repair still
                            // declines the file.
                            return log +
                                   "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n"
                                   "<InstallPath>,C:\\APPS\\SAMPLE\r\n<FileInst>,C:\\CONFIG.SYS\r\n"
                                   "<FileCRC>,00000000,1\r\n<Completed>\r\n";
                          },
                          "changed file: C:\\CONFIG.SYS"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Maintenance, TwoDestinationsWantOneNamed) {
  Wizard d;
  d.drive = "D";
  d.destination = "D:\\SAMPLE";
  // A second installation into the same sandbox, so the one log now tells of two destinations.
  ASSERT_EQ(box_.run(response_for(d)).code, 0);
  RunResult r = run({"--installed"});
  EXPECT_EQ(r.out,
            "Sample\t1.0\tC:\\APPS\\SAMPLE\t8\tinstalled\nSample\t1.0\tD:\\SAMPLE\t8\tinstalled\n");
  r = run({"--verify"});
  // With two candidates the program does not pick one. It lists them and ends with code 4, which
  // sets an unanswered choice apart from code 1 for differences or an unknown destination.
  EXPECT_EQ(r.code, 4);
  EXPECT_EQ(r.out,
            "Sample is installed in more than one place; name one of them:\nC:\\APPS\\SAMPLE\n"
            "D:\\SAMPLE\n");
  r = run({"--verify=D:\\SAMPLE"});
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out, "Sample 1.0 in D:\\SAMPLE: nothing differs\n");
  r = run({"--verify", "E:\\ELSEWHERE"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "Sample is not installed in E:\\ELSEWHERE\n");
}

TEST_F(Maintenance, FoldersObjectsAndConfigSysLinesAreVerified) {
  // Another product extends LIBPATH after this one: its own folder is still there.
  std::string config = box_.read("C:\\CONFIG.SYS");
  // The line becomes LIBPATH=.;C:\OS2\DLL;C:\APPS\SAMPLE\BIN;D:\OTHER\DLL; and so no longer equals
  // the one that was logged. Comparing whole lines would report a difference; the test wants none
  // as long as the folder is still in the list.
  const std::string libpath = "LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE\\BIN;";
  config.replace(config.find(libpath), libpath.size(), libpath + "D:\\OTHER\\DLL;");
  write_file(box_.host("C:\\CONFIG.SYS"), config);
  RunResult r = run({"--verify"});
  EXPECT_EQ(r.code, 0) << r.out;

  // The user takes out the RUN line, a folder with its file and an object.
  const std::string run_line = "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE\r\n";
  config.erase(config.find(run_line), run_line.size());
  write_file(box_.host("C:\\CONFIG.SYS"), config);
  // Counts twice below, once for TIPS.TXT and once for the folder. With the object and the RUN
  // line that makes 4 differences.
  fs::remove_all(box_.host("C:\\APPS\\SAMPLE\\EXTRAS"));
  const fs::path store = box_.host("C:\\OS2\\PMSFX\\OBJECTS.WPS");
  std::string objects = read_file(store);
  const std::size_t url = objects.find("<SAMPLE_URL>");
  ASSERT_NE(url, std::string::npos) << objects;
  // Start of the line that holds the id. On the first line rfind finds nothing and returns npos;
  // adding 1 wraps it to 0, the start of the file.
  const std::size_t start = objects.rfind('\n', url) + 1;
  // Removes the line with its line break. If it starts at 40 and its break is at 99, then 99 + 1 -
  // 40 = 60 characters go, and the next object's line moves up whole.
  objects.erase(start, objects.find('\n', url) + 1 - start);
  write_file(store, objects);
  r = run({"--verify"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out,
            "missing file: C:\\APPS\\SAMPLE\\EXTRAS\\TIPS.TXT\n"
            "missing folder: C:\\APPS\\SAMPLE\\EXTRAS\n"
            "missing desktop object: <SAMPLE_URL> (Sample on the web)\n"
            "missing CONFIG.SYS line: C:\\CONFIG.SYS: RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE\n"
            "Sample 1.0 in C:\\APPS\\SAMPLE: 4 differences\n");
}

}  // namespace
}  // namespace pmsfx::e2e
