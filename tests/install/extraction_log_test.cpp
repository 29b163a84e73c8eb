// A package archive extracted through the install layer's destination handler: the files
// on the drives and the install log's bytes, then the removal after an abort.
#include <span>

#include "archive/ace_encoder.h"
#include "archive/archive_reader.h"
#include "common/install_state.h"
#include "install/destination.h"
#include "install/installer_engine.h"
#include "install_test_support.h"
#include "support/ace_archive.h"
#include "support/log_lines.h"
#include "support/recording_sink.h"

namespace pmsfx::test {
namespace {

// 21 June 2021, 12:00.
constexpr std::uint32_t kNoon = (41u << 25) | (6u << 21) | (21u << 16) | (12u << 11);

// Extracts a package archive built in memory through the registered destination handler and
// follows the result from the drives to the log and on to the removal. SetUp makes C:\APP current
// for relative names and points the user path at D:\HOME. The log must be open and hold its
// section head before extraction, because the removal later finds the files through that section.
class ExtractionLog : public InstallSandbox {
 protected:
  void SetUp() override {
    InstallSandbox::SetUp();
    std::filesystem::create_directories(drive_c() / "APP");
    ASSERT_EQ(DosSetCurrentDir("C:\\APP"), NO_ERROR);
    set_path(current_installation().user_path, "D:\\HOME");
    payload_header.ask_overwrite = "no";
    current_installation().state = 1;
    current_installation().abort_reason = 0;
    // Connects the engine to the install layer; extract relies on it to turn entries into files
    // and log lines.
    register_destination_handler();
  }
  void TearDown() override {
    current_installation().state = 0;
    current_installation().abort_reason = 0;
    InstallSandbox::TearDown();
  }

  // The engine is given a pointer to the local source, so extraction must be finished before this
  // returns. The reset clears any status of an earlier run, which would make the handler refuse
  // entries.
  void extract(const std::string& archive) {
    MemorySource source(archive);
    reset_engine();
    installer_engine().extract_archive(&source, 0, archive.size(), nullptr);
  }

  RecordingSink messages_;
};

TEST_F(ExtractionLog, PackageThenRemoval) {
  // DOC has its own entry and is logged once, not again for README.TXT. BIN has none and is
  // created as a parent. USERDIR stands for the user path, so U.INI goes to D:\HOME\CFG, and both
  // HOME and CFG are new.
  std::string archive = ace_archive({{"DOC", "", true},
                                     {"DOC\\README.TXT", "read me"},
                                     {"BIN\\A.EXE", "program"},
                                     {"USERDIR\\CFG\\U.INI", "[user]"}},
                                    kNoon, {}, 0);
  open_log();
  write_log_head("Sample", "1.0");
  extract(archive);
  EXPECT_EQ(static_cast<int>(installer_engine().control().status()), 0);
  EXPECT_TRUE(messages_.texts().empty());
  EXPECT_EQ(read_file(drive_c() / "APP" / "DOC" / "README.TXT"), "read me");
  EXPECT_EQ(read_file(drive_c() / "APP" / "BIN" / "A.EXE"), "program");
  EXPECT_EQ(read_file(drive_d() / "HOME" / "CFG" / "U.INI"), "[user]");
  const std::string section =
      "[Sample]\r\n<Version>,1.0\r\n<Start>\r\n"
      "<NewDir>,C:\\APP\\DOC\r\n"
      "<FileInst>,C:\\APP\\DOC\\README.TXT\r\n" +
      file_crc_line("read me") +
      "\r\n"
      "<NewDir>,C:\\APP\\BIN\r\n"
      "<FileInst>,C:\\APP\\BIN\\A.EXE\r\n" +
      file_crc_line("program") +
      "\r\n"
      "<NewDir>,D:\\HOME\r\n"
      "<NewDir>,D:\\HOME\\CFG\r\n"
      "<FileInst>,D:\\HOME\\CFG\\U.INI\r\n" +
      file_crc_line("[user]") + "\r\n";
  // Every line is on disk while the log is still open; the removal passes over "<FileCRC>".
  EXPECT_EQ(log_bytes(), section);  // every line is on disk while the log is still open

  // The closing lines are written and the log is closed before the removal reads the file.
  install_log_printf("<Removed>\r\n<End>\r\n");
  install_log_close();
  remove_installed_files();
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "APP" / "DOC" / "README.TXT"));
  EXPECT_FALSE(std::filesystem::exists(drive_c() / "APP" / "BIN" / "A.EXE"));
  EXPECT_FALSE(std::filesystem::exists(drive_d() / "HOME" / "CFG" / "U.INI"));
  EXPECT_TRUE(std::filesystem::is_directory(drive_d() / "HOME" / "CFG"));  // directories stay
  // The removal only reads the log, so the section still lists files that are gone.
  EXPECT_EQ(log_bytes(), section + "<Removed>\r\n<End>\r\n");
}

}  // namespace
}  // namespace pmsfx::test
