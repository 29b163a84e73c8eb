/*
 * Checks the payload header from both sides: splitting its text into fields, finding it in a file,
 * and refusing values the text cannot hold. The parser tests hand strings made by header_text
 * straight to parse_header_text, with no file involved. The load tests put marker and text behind
 * other bytes in a temporary file, from which load_header fills the shared payload_header. Bad
 * input has two outcomes: unusable text gives 0, while an absent marker ends the process with code
 * 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/messages.h"
#include "payload/payload_reader.h"
#include "payload/payload_writer.h"
#include "payload_test_util.h"

namespace pmsfx {
namespace {

std::string header_marker() { return decode_marker_string(kHeaderMarkerEncoded); }

// Fields 0-13 named after their index, then count and names.
std::string header_text(const std::string& count, const std::vector<std::string>& names) {
  // Each value is its own index, so a skipped or shifted field shows up as a wrong number. With
  // count "1" and name "a" the text runs from "f0-" to "f13-1-a~", 50 bytes in all.
  std::string text;
  for (int i = 0; i < kTextFieldCount; ++i) text += "f" + std::to_string(i) + "-";
  text += count;
  for (const std::string& name : names) text += "-" + name;
  return text + "~";
}

struct ParseCase {
  const char* what;
  std::string text;
  int result;
  int package_count;
  std::vector<std::string> names;
};

TEST(ParseHeaderText, FieldsCountAndNames) {
  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("p" + std::to_string(i));
  std::vector<std::string> first20(many.begin(), many.begin() + 20);
  // Cutting the 50-byte text at 40 stops inside field 12, so no "~" is left. The letters a to n
  // fill fields 0 to 13 but leave out the count, the fifteenth field.
  const ParseCase cases[] = {
      {"plain", header_text("2", {"Support", "Main"}), 1, 2, {"Support", "Main"}},
      {"more names than packages are kept",
       header_text("2", {"a", "b", "c", "d"}),
       1,
       2,
       {"a", "b", "c", "d"}},
      {"names beyond 20 are ignored", header_text("20", many), 1, 20, first20},
      {"count read like atoi", header_text(" \t3x", {"a", "b", "c"}), 1, 3, {"a", "b", "c"}},
      {"no digits give 0", header_text("", {}), 1, 0, {}},
      {"too few names are padded empty", header_text("3", {"a"}), 1, 3, {"a", "", ""}},
      {"count above the table is held at 20", header_text("99", {"a"}), 1, 20, {}},
      {"no terminator", header_text("1", {"a"}).substr(0, 40), 0, 0, {}},
      {"fewer than 15 fields", "a-b-c-d-e-f-g-h-i-j-k-l-m-n~", 0, 0, {}},
      {"empty", "", 0, 0, {}},
  };
  for (const ParseCase& c : cases) {
    PayloadHeader header;
    EXPECT_EQ(parse_header_text(c.text.data(), c.text.size(), header), c.result) << c.what;
    if (c.result != 1) continue;
    EXPECT_EQ(header.app_name, "f0") << c.what;
    EXPECT_EQ(header.ask_overwrite, "f13") << c.what;
    EXPECT_EQ(header.package_count, c.package_count) << c.what;
    // The case with count 99 lists no names, so just the table size of 20 and the first name are
    // compared. The other accepted cases list their names in full.
    if (c.package_count == 20 && c.names.empty()) {
      EXPECT_EQ(header.package_names.size(), 20u) << c.what;
      EXPECT_EQ(header.package_names[0], "a") << c.what;
    } else {
      EXPECT_EQ(header.package_names, c.names) << c.what;
    }
  }
}

TEST(ParseHeaderText, NullAndEmptyFieldsAreRawText) {
  // Adjacent dashes give an empty field that still keeps its place: after the path come field 4,
  // empty, and field 5, "(null)", which stays as text. What follows the "~" must not be joined to
  // "Support".
  std::string text =
      "App-1.0-Title-C:\\APPS\\X--(null)---SET X=1,1---(null)-No-(null)-1-Support~trailing";
  PayloadHeader header;
  ASSERT_EQ(parse_header_text(text.data(), text.size(), header), 1);
  EXPECT_EQ(header.app_name, "App");
  EXPECT_EQ(header.default_path, "C:\\APPS\\X");
  EXPECT_EQ(header.folder_list, "");
  EXPECT_EQ(header.program_list, "(null)");
  EXPECT_EQ(header.shadow_list, "");
  EXPECT_EQ(header.object_list, "");
  EXPECT_EQ(header.config_set_list, "SET X=1,1");
  EXPECT_EQ(header.config_path_list, "");
  EXPECT_EQ(header.config_line_list, "");
  EXPECT_EQ(header.ask_desktop, "(null)");
  EXPECT_EQ(header.ask_config, "No");
  EXPECT_EQ(header.ask_overwrite, "(null)");
  EXPECT_EQ(header.package_count, 1);
  EXPECT_EQ(header.package_names, std::vector<std::string>{"Support"});
  EXPECT_EQ(*header.text_field(2), "Title");
  // Index 14 is where the count stands, so there is no text field to return.
  EXPECT_EQ(header.text_field(14), nullptr);
}

class LoadHeaderTest : public test::PayloadFileTest {};

TEST_F(LoadHeaderTest, FindsTheHeaderBehindTheProgramImageAndSetsTheTitle) {
  open(std::string(3000, '\x90') + header_marker() + header_text("1", {"Support"}));
  ASSERT_EQ(load_header(), 1);
  EXPECT_EQ(payload_header.installer_title, "f2");
  EXPECT_STREQ(message_title(), "f2");
  // The title lives outside the fixture, so it is cleared to keep "f2" from later tests.
  set_message_title(nullptr);
}

TEST_F(LoadHeaderTest, TerminatorMustLieWithin32384Bytes) {
  std::string head = header_text("1", {"a"});
  head.pop_back();  // no "~" yet
  // The 2 stands for the dash and the closing "~", which makes the "~" the last byte within the
  // limit.
  std::string text = head + "-" + std::string(kHeaderTextLimit - head.size() - 2, 'x') + "~";
  ASSERT_EQ(text.size(), kHeaderTextLimit);
  open("MZ" + header_marker() + text);
  EXPECT_EQ(load_header(), 1);
  close_payload_file();
  // One more "x" moves the "~" a single byte past the limit. The marker is still found, so the
  // result is 0 and not an exit.
  open("MZ" + header_marker() + text.substr(0, text.size() - 1) + "x~");
  EXPECT_EQ(load_header(), 0);
}

TEST_F(LoadHeaderTest, WriterOutputReadsBack) {
  PayloadHeader header;
  header.app_name = "Sample";
  header.installer_title = "Sample Installer";
  header.default_path = "C:\\APPS\\SAMPLE";
  header.ask_desktop = "no";
  header.package_count = 2;
  header.package_names = {"Support", "Program"};
  EXPECT_EQ(header_problem(header), "");
  open("stub" + payload_bytes(header, {{1, "A0"}, {3, "A1"}}));
  ASSERT_EQ(load_header(), 1);
  EXPECT_EQ(payload_header.app_name, "Sample");
  EXPECT_EQ(payload_header.default_path, "C:\\APPS\\SAMPLE");
  EXPECT_EQ(payload_header.ask_desktop, "no");
  EXPECT_EQ(payload_header.package_names, header.package_names);
  set_message_title(nullptr);
}

TEST(HeaderProblem, RefusesWhatTheFormatCannotCarry) {
  PayloadHeader header;
  header.package_count = 1;
  header.package_names = {"Support"};
  EXPECT_EQ(header_problem(header), "");
  // A dash separates fields, so this version would split in two and shift each field after it.
  header.app_version = "1.0-beta";
  EXPECT_NE(header_problem(header).find("app_version"), std::string::npos);
  header.app_version = "";
  // A "~" inside a name would end the header text early.
  header.package_names = {"a~b"};
  EXPECT_NE(header_problem(header), "");
  header.package_names = {};
  EXPECT_NE(header_problem(header), "");
  // Count and names agree here, so it is the table limit of 20 that is exceeded, not the mismatch
  // tested just before.
  header.package_count = 21;
  header.package_names.assign(21, "x");
  EXPECT_NE(header_problem(header), "");
}

TEST_F(LoadHeaderTest, MissingMarkerExitsWith2) {
  // EXPECT_EXIT runs the call in a child process, so the exit leaves the test program running, and
  // matches the message against its stderr.
  open(std::string(5000, 'x'));
  EXPECT_EXIT(load_header(), ::testing::ExitedWithCode(2),
              ": Could not find Rirorurerevuz header in executable.\n");
}

}  // namespace
}  // namespace pmsfx
