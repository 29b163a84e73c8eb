// The install log read back as sections: what the run's writers produce, logs with several
// runs of a product, uninstall sections, and sections from installers that wrote none of the
// newer lines.
#include "uninstall/installed_sections.h"

#include "../install/install_test_support.h"
#include "install/install_log.h"

namespace pmsfx::test {
namespace {

// Checks the reading of an install log from both ends. One test drives the log writers in the
// sandbox, closes the log and reads the file back; the table joins handwritten lines into a string
// and parses that without a file. Sections come back in log order, and a later section can change
// an earlier one, as an uninstall does. The last test passes parsed sections to the lookups that
// choose an installation by name and destination.
class InstalledSections : public InstallSandbox {};

TEST_F(InstalledSections, WhatTheWritersWriteIsReadBack) {
  open_log();
  write_log_head("Sample", "1.0");
  ASSERT_TRUE(write_install_path_line("C:\\APPS\\SAMPLE"));
  install_log_printf("<NewDir>,C:\\APPS\r\n<NewDir>,C:\\APPS\\SAMPLE\r\n");
  install_log_printf("<FileInst>,C:\\APPS\\SAMPLE\\A,B.TXT\r\n");
  ASSERT_TRUE(write_file_crc_line(0xCBF43926u, 9));
  // A kept file gets no entry in the section's files: the log names three files, but two are
  // expected below.
  install_log_printf("<FileKept>,C:\\APPS\\SAMPLE\\OLD.TXT\r\n");
  install_log_printf("<FileInst>,C:\\APPS\\SAMPLE\\CUT.TXT\r\n");  // no CRC line: cut short
  // The folder line carries no class, so the reader has to supply WPFolder itself. The object line
  // below names its class in the second field.
  install_log_printf("<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,\r\n");
  // This marks the folder logged just above by its object ID. The next object merely has that ID
  // as its location and must stay unmarked.
  ASSERT_TRUE(write_wps_replaced_line("<SAMPLE_FOLDER>"));
  install_log_printf("<WPSObjectAdd>,Home,WPUrl,<SAMPLE_FOLDER>,,URL=x;\r\n");
  install_log_printf("<CFRemLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;\r\n");
  install_log_printf("<CFAddLine>,C:\\CONFIG.SYS,LIBPATH=.;C:\\OS2\\DLL;C:\\APPS\\SAMPLE;\r\n");
  install_log_printf("<CFAddLine>,C:\\CONFIG.SYS,DEVICE=X.SYS a,b\r\n");
  ASSERT_TRUE(write_completed_line());
  // The log is closed before its bytes are checked and the file is parsed.
  install_log_close();
  EXPECT_NE(log_bytes().find("<FileCRC>,CBF43926,9\r\n"), std::string::npos) << log_bytes();

  const std::vector<InstalledSection> sections =
      read_installed_sections(current_installation().install_log_path);
  // An ASSERT, because the next line takes a reference to element 0, which must exist. The later
  // size checks guard their indexing in the same way.
  ASSERT_EQ(sections.size(), 1u);
  const InstalledSection& s = sections[0];
  EXPECT_EQ(s.name, "Sample");
  EXPECT_EQ(s.version, "1.0");
  EXPECT_EQ(s.destination, "C:\\APPS\\SAMPLE");
  EXPECT_TRUE(s.destination_logged);
  EXPECT_TRUE(s.completed);
  EXPECT_EQ(s.state, SectionState::installed);
  EXPECT_EQ(s.first_line, 1u);
  // The three head lines plus the fourteen written after them make 17, so the range is counted
  // from 1 and includes the <Completed> line.
  EXPECT_EQ(s.last_line, 17u);
  ASSERT_EQ(s.files.size(), 2u);
  EXPECT_EQ(s.files[0].path, "C:\\APPS\\SAMPLE\\A,B.TXT");  // everything after the first comma
  EXPECT_TRUE(s.files[0].has_crc);
  EXPECT_EQ(s.files[0].crc, 0xCBF43926u);
  EXPECT_EQ(s.files[0].size, 9u);
  // CUT.TXT has no CRC line after it, and the values of the earlier file must not carry over to
  // it.
  EXPECT_FALSE(s.files[1].has_crc);
  EXPECT_EQ(s.folders, (std::vector<std::string>{"C:\\APPS", "C:\\APPS\\SAMPLE"}));
  ASSERT_EQ(s.desktop_objects.size(), 2u);
  EXPECT_EQ(s.desktop_objects[0].kind, DesktopKind::folder);
  EXPECT_EQ(s.desktop_objects[0].class_name, "WPFolder");
  EXPECT_EQ(s.desktop_objects[0].location, "<WP_DESKTOP>");
  EXPECT_EQ(s.desktop_objects[0].object_id, "<SAMPLE_FOLDER>");
  EXPECT_TRUE(s.desktop_objects[0].replaced_existing);
  EXPECT_EQ(s.desktop_objects[1].class_name, "WPUrl");
  EXPECT_EQ(s.desktop_objects[1].title, "Home");
  EXPECT_FALSE(s.desktop_objects[1].replaced_existing);
  ASSERT_EQ(s.config_changes.size(), 3u);
  EXPECT_FALSE(s.config_changes[0].added);
  EXPECT_EQ(s.config_changes[0].file, "C:\\CONFIG.SYS");
  EXPECT_EQ(s.config_changes[0].text, "LIBPATH=.;C:\\OS2\\DLL;");
  EXPECT_TRUE(s.config_changes[1].added);
  // Only the comma after the file name separates fields; the one inside the DEVICE line belongs to
  // the text.
  EXPECT_EQ(s.config_changes[2].text, "DEVICE=X.SYS a,b");
}

// A product's runs as a table: each case a log and what its sections come to.
struct SectionCase {
  const char* label;
  // Lines are held without endings; the test that uses them adds CRLF to each.
  std::vector<std::string> log;
  // name, version, destination, files, state, for each section in log order
  std::vector<std::tuple<std::string, std::string, std::string, std::size_t, SectionState>>
      sections;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SectionCase. Failures then show the label instead of a dump of the value.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.label; }

// Builds a section with an install path and one file, whose outcome rests on the ending:
// <Completed> gives installed, <Removed> gives removed_after_failure, and neither gives
// failed_and_kept. An ending may also add records, such as a second <FileInst>, which raises the
// file count to 2.
std::vector<std::string> run(const std::string& version, const std::string& dest,
                             const std::vector<std::string>& ending) {
  std::vector<std::string> lines = {"[Sample]",
                                    "<Version>," + version,
                                    "<Start>",
                                    "<InstallPath>," + dest,
                                    "<FileInst>," + dest + "\\A.EXE",
                                    "<FileCRC>,00000001,1"};
  lines.insert(lines.end(), ending.begin(), ending.end());
  return lines;
}
std::vector<std::string> joined(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<SectionCase>& section_cases() {
  using S = SectionState;
  static const std::vector<SectionCase> cases = {
      {"two_installs_and_a_failed_run",
       joined({run("1.0", "C:\\A", {"<Completed>"}), run("1.1", "C:\\A", {"<Removed>", "<End>"}),
               run("1.1", "D:\\B", {"<Completed>"})}),
       {{"Sample", "1.0", "C:\\A", 1, S::installed},
        {"Sample", "1.1", "C:\\A", 1, S::removed_after_failure},
        {"Sample", "1.1", "D:\\B", 1, S::installed}}},
      {"failed_run_whose_files_were_kept",
       run("1.0", "C:\\A", {"<FileInst>,C:\\A\\B.DLL"}),
       {{"Sample", "1.0", "C:\\A", 2, S::failed_and_kept}}},
      {"uninstall_marks_the_last_installed_at_its_destination",
       joined({run("1.0", "C:\\A", {"<Completed>"}),
               run("1.0", "C:\\A", {"<Completed>"}),
               run("1.0", "D:\\B", {"<Completed>"}),
               {"[Sample]", "<Version>,1.0", "<FileGone>,C:\\A\\A.EXE", "<Uninstalled>,c:\\a\\"}}),
       {{"Sample", "1.0", "C:\\A", 1, S::installed},
        {"Sample", "1.0", "C:\\A", 1, S::uninstalled},
        {"Sample", "1.0", "D:\\B", 1, S::installed}}},
      {"an_uninstall_cut_short_is_no_installation",
       joined({run("1.0", "C:\\A", {"<Completed>"}), {"[Sample]", "<Version>,1.0"}}),
       {{"Sample", "1.0", "C:\\A", 1, S::installed}}},
      {"a_run_killed_before_its_first_record_is_no_installation",
       joined({run("1.0", "C:\\A", {"<Completed>"}), {"[Sample]", "<Version>,1.1", "<Start>"}}),
       {{"Sample", "1.0", "C:\\A", 1, S::installed}}},
      {"old_format_destination_is_the_deepest_shared_folder",
       {"[Sample]", "<Version>,1.0", "<Start>", "<NewDir>,C:\\APPS", "<NewDir>,C:\\APPS\\SAMPLE",
        "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE", "<FileInst>,C:\\APPS\\SAMPLE\\README.TXT",
        "<FileInst>,c:\\apps\\sample\\DOC\\X.TXT", "<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<F>,"},
       {{"Sample", "1.0", "C:\\APPS\\SAMPLE", 3, S::installed}}},
      {"old_format_removed_and_a_file_at_a_root",
       {"[Sample]", "<Version>,1.0", "<Start>", "<FileInst>,C:\\APPS\\SAMPLE\\A.EXE", "<Removed>",
        "<End>", "[Sample]", "<Version>,1.0", "<Start>", "<FileInst>,C:\\APPS\\SAMPLE\\A.EXE",
        "<FileInst>,C:\\CONFIG.SYS"},
       {{"Sample", "1.0", "C:\\APPS\\SAMPLE", 1, S::removed_after_failure},
        {"Sample", "1.0", "C:\\", 2, S::installed}}},
      {"old_format_files_on_two_drives_share_no_folder",
       {"[Sample]", "<Version>,1.0", "<Start>", "<FileInst>,C:\\A\\X", "<FileInst>,D:\\A\\Y"},
       {{"Sample", "1.0", "", 2, S::installed}}},
      {"names_are_whole_and_junk_lines_are_passed_over",
       {"junk before any section", "[Sample Tools]", "<Version>,2.0", "<Start>",
        "<InstallPath>,C:\\T", "<FileCRC>,nothex,1", "<Completed>", "[Sample]", "no version",
        "<Start>", "<FileInst>,C:\\X\\Y"},
       {{"Sample Tools", "2.0", "C:\\T", 0, S::installed}}},
  };
  return cases;
}

class SectionTable : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionTable, StatesAndDestinations) {
  const SectionCase& c = GetParam();
  std::string text;
  for (const std::string& line : c.log) text += line + "\r\n";
  const std::vector<InstalledSection> sections = parse_installed_sections(text);
  // Stops the test on a count mismatch, since the loop indexes c.sections by the parsed count.
  ASSERT_EQ(sections.size(), c.sections.size());
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& [name, version, dest, files, state] = c.sections[i];
    EXPECT_EQ(sections[i].name, name);
    EXPECT_EQ(sections[i].version, version);
    EXPECT_EQ(sections[i].destination, dest);
    EXPECT_EQ(sections[i].files.size(), files);
    // Comparing the texts makes a failure readable, but two states sharing a text would pass as
    // equal. The std::string makes the comparison go by content.
    EXPECT_EQ(section_state_text(sections[i].state), std::string(section_state_text(state)));
  }
}

// Labels become part of the test names, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Logs, SectionTable, ::testing::ValuesIn(section_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(InstalledSectionChoice, LastInstalledByExactNameAndDestination) {
  std::string text;
  for (const std::string& line :
       joined({run("1.0", "C:\\A", {"<Completed>"}), run("1.1", "D:\\B", {"<Completed>"}),
               run("1.2", "C:\\A", {"<Removed>", "<End>"})}))
    text += line + "\n";  // LF alone reads the same
  // The lookups return pointers into this vector, so it has to be a named variable that outlives
  // them.
  const std::vector<InstalledSection> sections = parse_installed_sections(text);
  ASSERT_EQ(sections.size(), 3u);
  // The last section in the log is the removed 1.2 run, so the choice falls back to index 1.
  EXPECT_EQ(last_installed_section(sections, "Sample"), &sections[1]);
  // Both 1.0 and 1.2 went to C:\A, but 1.2 was removed, which leaves index 0.
  EXPECT_EQ(last_installed_section(sections, "Sample", "c:\\a\\"), &sections[0]);
  EXPECT_EQ(last_installed_section(sections, "Sampl"), nullptr);
  // A parent folder of an installed destination is no match.
  EXPECT_EQ(last_installed_section(sections, "Sample", "C:\\"), nullptr);
  EXPECT_EQ(installed_destinations(sections, "Sample"),
            (std::vector<std::string>{"C:\\A", "D:\\B"}));
  // A log that isn't there gives an empty list, the same result as a log without installations.
  EXPECT_TRUE(read_installed_sections("Q:\\NO\\SUCH.LOG").empty());
}

}  // namespace
}  // namespace pmsfx::test
