// Values with line breaks or other control characters, from a page (inst_setdir,
// inst_updateentry: REXX error 40) or from the header (incomplete: exit 3), never reach a
// CONFIG.SYS line, a log line or a setup string; a TAB is an ordinary character.
#include <functional>

#include "hostile_installer.h"

namespace pmsfx::test {
namespace {

struct InjectionCase {
  const char* label;
  std::function<void(PayloadHeader&)> header;  // may be null
  std::string setup;                           // REXX before the run
  std::string out;                             // what the pages say on stdout
  int exit_code;
  std::string config_added;  // lines the run adds to CONFIG.SYS
  std::string log;           // the whole log
};
void PrintTo(const InjectionCase& c, std::ostream* os) { *os << c.label; }

const std::string kFilesLogged =
    "<NewDir>,C:\\APPS\r\n<NewDir>,C:\\APPS\\PROD\r\n"
    "<FileInst>,C:\\APPS\\PROD\\A.TXT\r\n" +
    file_crc_line("a") + "\r\n";
std::string device_line(const std::string& line) {
  return kProdLogHead + kFilesLogged + "<CFAddLine>,C:\\CONFIG.SYS," + line + "\r\n<Completed>\r\n";
}

std::vector<InjectionCase> injection_cases() {
  const std::string crlf_device = "'C:\\U' || '0d0a'x || 'DEVICE=C:\\EVIL.SYS'";
  auto header_field = [](std::string PayloadHeader::*field, std::string value) {
    return [field, value](PayloadHeader& h) { h.*field = value; };
  };
  return {
      // From a page: the call is refused, user_path and install_path stay as they were.
      {"setdir_with_cr_lf", nullptr, "call inst_setdir " + crlf_device, "refused 40\ndone\n", 0,
       "DEVICE=\\X.SYS\r\n", device_line("DEVICE=\\X.SYS")},
      {"setdir_forging_a_log_line", nullptr,
       "call inst_setdir 'C:\\U' || '0a'x || '<FileInst>,C:\\CONFIG.SYS'", "refused 40\ndone\n", 0,
       "DEVICE=\\X.SYS\r\n", device_line("DEVICE=\\X.SYS")},
      {"setdir_with_nul", nullptr, "call inst_setdir 'C:\\U' || '00'x || 'X'", "refused 40\ndone\n",
       0, "DEVICE=\\X.SYS\r\n", device_line("DEVICE=\\X.SYS")},
      {"setdir_with_escape", nullptr, "call inst_setdir 'C:\\U' || '1b'x", "refused 40\ndone\n", 0,
       "DEVICE=\\X.SYS\r\n", device_line("DEVICE=\\X.SYS")},
      {"updateentry_with_cr_lf", nullptr, "call inst_updateentry " + crlf_device,
       "refused 40\ndone\n", 0, "DEVICE=\\X.SYS\r\n", device_line("DEVICE=\\X.SYS")},
      {"setdir_with_a_tab", nullptr, "call inst_setdir 'C:\\A' || '09'x || 'B'", "done\n", 0,
       "DEVICE=C:\\A\tB\\X.SYS\r\n", device_line("DEVICE=C:\\A\tB\\X.SYS")},
      // From the header: start-up takes it as incomplete, before anything is written.
      {"header_name_with_cr_lf",
       header_field(&PayloadHeader::app_name, "Evil]\r\n<FileInst>,C:\\CONFIG.SYS\r\n[X"), "", "",
       3, "", ""},
      {"header_title_with_lf", header_field(&PayloadHeader::installer_title, "Setup\nX"), "", "", 3,
       "", ""},
      {"header_path_with_cr", header_field(&PayloadHeader::default_path, "C:\\APPS\rX"), "", "", 3,
       "", ""},
      {"header_config_line_with_cr_lf",
       header_field(&PayloadHeader::config_line_list, "1,REM A\r\nDEVICE=C:\\EVIL.SYS,"), "", "", 3,
       "", ""},
      {"header_setup_string_with_lf",
       header_field(&PayloadHeader::folder_list, "1,F,,<WP_DESKTOP>,<F>,A=1\n;,"), "", "", 3, "",
       ""},
      {"header_name_with_nul", header_field(&PayloadHeader::app_name, std::string("Pro\0d", 5)), "",
       "", 3, "", ""},
      {"header_package_name_with_nul",
       [](PayloadHeader& h) { h.package_names[1] = std::string("Pro\0gram", 8); }, "", "", 3, "",
       ""},
      {"header_version_with_a_tab", header_field(&PayloadHeader::app_version, "1.0\tbeta"), "",
       "done\n", 0, "DEVICE=\\X.SYS\r\n",
       "[Hostile]\r\n<Version>,1.0\tbeta\r\n<Start>\r\n<InstallPath>,C:\\APPS\\PROD\r\n" +
           kFilesLogged + "<CFAddLine>,C:\\CONFIG.SYS,DEVICE=\\X.SYS\r\n<Completed>\r\n"},
  };
}

class InjectedValues : public HostileRun, public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(InjectedValues, NeverBreakARecord) {
  const InjectionCase& c = GetParam();
  header_.config_line_list = "1,DEVICE=%USERPATH%\\X.SYS,";
  if (c.header) c.header(header_);
  write_installer(c.setup, ace_archive({{"A.TXT", "a"}}, 0));
  RunResult r = run();
  EXPECT_EQ(r.code, c.exit_code) << r.err;
  EXPECT_EQ(r.out, c.out) << r.err;
  expect_nothing_lost();
  std::map<std::string, std::string> added;
  if (c.exit_code == 0) {
    added = {{"C/APPS/", ""},
             {"C/APPS/PROD/", ""},
             {"C/APPS/PROD/A.TXT", "a"},
             {"C/CONFIG.NST", kConfigSys}};
  } else {
    EXPECT_NE(r.err.find("Could not load all required variables!"), std::string::npos) << r.err;
  }
  EXPECT_EQ(this->added(), added);
  EXPECT_EQ(config_sys(), kConfigSys + c.config_added);
  EXPECT_EQ(log(), c.log);
}

INSTANTIATE_TEST_SUITE_P(Values, InjectedValues, ::testing::ValuesIn(injection_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pmsfx::test
