// Damaged downloads: an installer cut inside package 1's archive, or with a header that fails
// its CRC, fails the run (exit 1)
// with "Error unpacking files, Installer may be corrupt!" and leaves only complete files;
// a header whose package count is not 1 to 20 is incomplete (exit 3) and nothing is written.
#include <cstring>

#include "hostile_installer.h"

namespace pmsfx::test {
namespace {

const std::string kA = "first file, whole";
const std::string kB(5000, 'b');
const std::string kC = "third file, the last";

EncoderOptions stored() {
  EncoderOptions options;
  options.store_only = true;
  return options;
}

const std::string& archive() {
  static const std::string bytes =
      ace_archive({{"A.TXT", kA}, {"B.BIN", kB}, {"C.TXT", kC}}, 0, stored());
  return bytes;
}
// Offsets in the archive: where an entry's header block starts (its name stands 35 bytes in)
// and where its data starts (right behind the name).
std::size_t header_of(const char* name) { return archive().find(name) - 35; }
std::size_t data_of(const char* name) { return archive().find(name) + std::strlen(name); }

struct CutCase {
  const char* label;
  std::size_t keep;                          // archive bytes left in the installer
  std::vector<std::string> messages;         // error boxes, in order (without line ends)
  std::map<std::string, std::string> added;  // besides C:\APPS\PROD
  std::vector<std::string> logged;           // after the destination's lines
  int exit_code;
  std::size_t flipped = std::string::npos;  // an archive byte changed, as a bad download does
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.label; }

const char kCorrupt[] = "Error unpacking files, Installer may be corrupt!";

std::vector<CutCase> cut_cases() {
  const std::map<std::string, std::string> a_only = {{"C/APPS/PROD/A.TXT", kA}};
  const std::map<std::string, std::string> a_and_b = {{"C/APPS/PROD/A.TXT", kA},
                                                      {"C/APPS/PROD/B.BIN", kB}};
  const std::string log_a = "<FileInst>,C:\\APPS\\PROD\\A.TXT";
  const std::string log_b = "<FileInst>,C:\\APPS\\PROD\\B.BIN";
  const std::string log_c = "<FileInst>,C:\\APPS\\PROD\\C.TXT";
  // A file cut short gets no "<FileCRC>" line: it is deleted.
  const std::string crc_a = file_crc_line(kA), crc_b = file_crc_line(kB);
  return {
      {"inside_the_main_header", 10, {"Invalid archive file: installer", kCorrupt}, {}, {}, 1},
      {"inside_the_first_header", header_of("A.TXT") + 20, {kCorrupt}, {}, {}, 1},
      {"inside_the_first_data", data_of("A.TXT") + 4, {"Read error", kCorrupt}, {}, {log_a}, 1},
      {"inside_a_middle_header", header_of("B.BIN") + 2, {kCorrupt}, a_only, {log_a, crc_a}, 1},
      {"inside_a_middle_data",
       data_of("B.BIN") + 4000,
       {"Read error", kCorrupt},
       a_only,
       {log_a, crc_a, log_b},
       1},
      {"inside_the_last_data",
       archive().size() - 1,
       {"Read error", kCorrupt},
       a_and_b,
       {log_a, crc_a, log_b, crc_b, log_c},
       1},
      // A byte changed in a header: the header fails its CRC before the archive's end.
      {"a_broken_middle_header",
       archive().size(),
       {kCorrupt},
       a_only,
       {log_a, crc_a},
       1,
       archive().find("B.BIN")},
      // Cut exactly between two entries, the archive reads as a shorter whole one: the file
      // count of the section is only the progress display's, so nothing tells them apart.
      {"at_an_entry_boundary", header_of("C.TXT"), {}, a_and_b, {log_a, crc_a, log_b, crc_b}, 0},
  };
}

class CutArchive : public HostileRun, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutArchive, FailsTheRunAndKeepsOnlyWholeFiles) {
  const CutCase& c = GetParam();
  header_.config_line_list = "1,REM INSTALLED,";
  std::string bytes = archive();
  if (c.flipped != std::string::npos) bytes[c.flipped] ^= 0x20;
  write_installer("", bytes, c.keep);
  RunResult r = run(false);  // the removal question answered No: what is left stays
  EXPECT_EQ(r.code, c.exit_code) << r.err;
  expect_nothing_lost();
  expect_traces(c.exit_code, c.added, c.logged, "REM INSTALLED");
  // The boxes in order (the headless run writes each on a line of stderr).
  std::size_t at = 0;
  for (const std::string& message : c.messages) {
    at = r.err.find(message, at);
    EXPECT_NE(at, std::string::npos) << message << " in " << r.err;
    if (at == std::string::npos) break;
  }
  if (c.messages.empty()) {
    EXPECT_EQ(r.err.find(kCorrupt), std::string::npos) << r.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Points, CutArchive, ::testing::ValuesIn(cut_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

struct CountCase {
  const char* label;
  int package_count;
  int exit_code;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.label; }

class HeaderCount : public HostileRun, public ::testing::WithParamInterface<CountCase> {};

TEST_P(HeaderCount, OutsideOneToTwentyIsIncomplete) {
  const CountCase& c = GetParam();
  header_.package_count = c.package_count;
  header_.config_line_list = "1,REM INSTALLED,";
  write_installer("", archive());
  RunResult r = run();
  EXPECT_EQ(r.code, c.exit_code) << r.err;
  expect_nothing_lost();
  if (c.exit_code == 3) {
    EXPECT_NE(r.err.find("Could not load all required variables!"), std::string::npos) << r.err;
    EXPECT_EQ(added(), (std::map<std::string, std::string>{}));
    EXPECT_EQ(config_sys(), kConfigSys);
    EXPECT_EQ(log(), "");
  } else {
    EXPECT_EQ(added().count("C/APPS/PROD/C.TXT"), 1u);
    EXPECT_EQ(config_sys(), kConfigSys + "REM INSTALLED\r\n");
    EXPECT_NE(log().find("<FileInst>,C:\\APPS\\PROD\\C.TXT\r\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, HeaderCount,
                         ::testing::Values(CountCase{"zero", 0, 3},
                                           // "-1": the "-" ends the field, which holds no digits
                                           CountCase{"negative", -1, 3},
                                           CountCase{"above_the_table", 21, 3},
                                           CountCase{"far_above", 99999, 3},
                                           CountCase{"two", 2, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pmsfx::test
