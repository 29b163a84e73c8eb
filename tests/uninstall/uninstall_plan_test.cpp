// What an uninstall plans to remove for a section of the log: only the files that the
// section names and the payload holds, folders deepest first, desktop objects last first
// (those that replaced an existing one kept apart), and the CONFIG.SYS changes of the boot
// drive's CONFIG.SYS alone.
#include "uninstall/uninstall_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pmsfx {
namespace {

struct WritesCase {
  const char* entry;
  const char* destination;
  const char* path;
  bool destination_known;
  bool expected;
};

TEST(UninstallPlan, PayloadEntryWrites) {
  const WritesCase cases[] = {
      {"BIN\\SAMPLE.EXE", "C:\\APPS\\SAMPLE", "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE", true, true},
      {"bin/sample.exe", "C:\\APPS\\SAMPLE\\", "c:\\apps\\sample\\BIN\\SAMPLE.EXE", true, true},
      {".\\BIN\\.\\SAMPLE.EXE", "C:\\APPS\\SAMPLE", "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE", true,
       true},
      {"BIN\\SAMPLE.EXE", "C:\\", "C:\\BIN\\SAMPLE.EXE", true, true},
      {"BIN\\SAMPLE.EXE", "C:\\APPS\\SAMPLE", "C:\\OTHER\\BIN\\SAMPLE.EXE", true, false},
      {"BIN\\SAMPLE.EXE", "C:\\APPS\\SAMPLE", "C:\\OTHER\\BIN\\SAMPLE.EXE", false, true},
      {"SAMPLE.EXE", "C:\\APPS\\SAMPLE", "C:\\CONFIG.SYS", false, false},
      {"USERDIR\\SAMPLE.USR", "C:\\APPS\\SAMPLE", "D:\\HOME\\SAMPLE.USR", true, true},
      {"USERDIR\\SAMPLE.USR", "C:\\APPS\\SAMPLE", "D:\\HOME\\OTHER.USR", true, false},
      {"\\ROOT.TXT", "D:\\APPS", "D:\\ROOT.TXT", true, true},
      {"\\ROOT.TXT", "D:\\APPS", "C:\\ROOT.TXT", true, false},
      {"E:\\X\\Y.TXT", "C:\\APPS", "E:\\X\\Y.TXT", true, true},
      {"E:REL.TXT", "C:\\APPS", "E:\\CURRENT\\REL.TXT", true, true},
      {"E:REL.TXT", "C:\\APPS", "C:\\CURRENT\\REL.TXT", true, false},
      {"SAMPLE.EXE", "C:\\APPS", "SAMPLE.EXE", true, false},  // not a full path
  };
  for (const WritesCase& c : cases) {
    EXPECT_EQ(payload_entry_writes(c.entry, c.destination, c.path, c.destination_known), c.expected)
        << c.entry << " -> " << c.path;
  }
}

const std::vector<PayloadEntry> kPayload = {
    {"BIN\\SAMPLE.EXE", 0x11111111, 10},
    {"BIN\\SAMPLE.DLL", 0x22222222, 20},
    {"USERDIR\\SAMPLE.USR", 0x33333333, 30},
};

std::string log_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(UninstallPlan, NewFormatSection) {
  auto sections = parse_installed_sections(log_of({
      "[Sample]",
      "<Version>,1.0",
      "<Start>",
      "<InstallPath>,C:\\APPS\\SAMPLE",
      "<NewDir>,C:\\APPS",
      "<NewDir>,C:\\APPS\\SAMPLE",
      "<NewDir>,C:\\APPS\\SAMPLE\\BIN",
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE",
      "<FileCRC>,AAAAAAAA,11",
      "<FileInst>,C:\\CONFIG.SYS",  // forged: the payload holds no such file
      "<FileCRC>,BBBBBBBB,12",
      "<FileInst>,C:\\APPS\\SAMPLE\\SAMPLE.USR",
      "<FileCRC>,CCCCCCCC,13",
      "<NewDir>,C:\\APPS\\SAMPLE\\DOC",
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE",
      "<FileCRC>,DDDDDDDD,14",
      "<WPSFolderAdd>,Sample,,<WP_DESKTOP>,<SAMPLE_FOLDER>,",
      "<WPSProgramAdd>,Sample,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE,,<SAMPLE_FOLDER>,<SAMPLE_PROGRAM>,",
      "<WPSReplaced>,<SAMPLE_PROGRAM>",
      "<WPSObjectAdd>,Web,WPUrl,<SAMPLE_FOLDER>,<SAMPLE_URL>,URL=x;",
      "<CFAddLine>,C:\\CONFIG.SYS,RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE",
      "<CFAddLine>,C:\\STARTUP.CMD,forged",
      "<Completed>",
  }));
  ASSERT_EQ(sections.size(), 1u);
  UninstallPlan plan = plan_uninstall(sections[0], kPayload, true, "c:\\config.sys");
  ASSERT_EQ(plan.files.size(), 2u);
  EXPECT_EQ(plan.files[0].path, "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE");
  EXPECT_TRUE(plan.files[0].known);
  EXPECT_EQ(plan.files[0].crc, 0xDDDDDDDDu);  // the file's last line tells
  EXPECT_EQ(plan.files[0].size, 14u);
  EXPECT_EQ(plan.files[1].path, "C:\\APPS\\SAMPLE\\SAMPLE.USR");
  EXPECT_EQ(plan.not_in_payload, std::vector<std::string>{"C:\\CONFIG.SYS"});
  EXPECT_EQ(plan.folders,
            (std::vector<std::string>{"C:\\APPS\\SAMPLE\\DOC", "C:\\APPS\\SAMPLE\\BIN",
                                      "C:\\APPS\\SAMPLE", "C:\\APPS"}));
  ASSERT_EQ(plan.objects.size(), 2u);
  EXPECT_EQ(plan.objects[0].object_id, "<SAMPLE_URL>");
  EXPECT_EQ(plan.objects[1].object_id, "<SAMPLE_FOLDER>");
  ASSERT_EQ(plan.replaced_objects.size(), 1u);
  EXPECT_EQ(plan.replaced_objects[0].object_id, "<SAMPLE_PROGRAM>");
  ASSERT_EQ(plan.config_changes.size(), 1u);
  EXPECT_EQ(plan.config_changes[0].text, "RUN=C:\\APPS\\SAMPLE\\BIN\\SAMPLED.EXE");
  ASSERT_EQ(plan.other_file_changes.size(), 1u);
}

// An old-format section (no destination, no CRCs) with a forged CONFIG.SYS line: the
// files are still found below the folder they share, CONFIG.SYS is not among them, and
// what they held comes from the payload only when its version is the section's.
TEST(UninstallPlan, OldFormatSectionWithForgedLine) {
  auto sections = parse_installed_sections(log_of({
      "[Sample]",
      "<Version>,1.0",
      "<Start>",
      "<FileInst>,C:\\CONFIG.SYS",
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE",
      "<FileInst>,C:\\APPS\\SAMPLE\\BIN\\SAMPLE.DLL",
  }));
  ASSERT_EQ(sections.size(), 1u);
  for (bool same_version : {true, false}) {
    UninstallPlan plan = plan_uninstall(sections[0], kPayload, same_version, "C:\\CONFIG.SYS");
    ASSERT_EQ(plan.files.size(), 2u);
    EXPECT_EQ(plan.files[0].path, "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.EXE");
    EXPECT_EQ(plan.files[1].path, "C:\\APPS\\SAMPLE\\BIN\\SAMPLE.DLL");
    EXPECT_EQ(plan.files[1].known, same_version);
    if (same_version) {
      EXPECT_EQ(plan.files[1].crc, 0x22222222u);
      EXPECT_EQ(plan.files[1].size, 20u);
    }
    EXPECT_EQ(plan.not_in_payload, std::vector<std::string>{"C:\\CONFIG.SYS"});
  }
}

}  // namespace
}  // namespace pmsfx
