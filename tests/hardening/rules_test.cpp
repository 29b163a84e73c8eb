// The rules behind the hardening, edge by edge: which entry names are damage, which
// destinations are plain, which header values make a header incomplete.
#include <gtest/gtest.h>

#include "archive/entry_names.h"
#include "install/destination_check.h"
#include "payload/payload_reader.h"
#include "payload/record_text.h"

namespace pmsfx::test {
namespace {

// Each row pairs a name with the exact text the check returns, so the wording is tested as well as
// the verdict. Both slash kinds separate components, and a drive prefix or one leading separator
// is taken off before the components are judged: "D:\X.TXT" is sound, while "D:" leaves nothing
// behind and counts as empty.
TEST(EntryNameDamage, ClimbingEmptyComponentsAndControlCharacters) {
  const struct {
    // A std::string rather than a plain C string, because one name holds a NUL in the middle,
    // which would end a C string after "A".
    std::string name;
    std::string damage;  // empty: a sound name
  } cases[] = {
      {"A.TXT", ""},
      {"BIN\\A.EXE", ""},
      {"BIN/A.EXE", ""},
      {"\\ROOT.TXT", ""},
      {"/ROOT.TXT", ""},
      {"D:\\X.TXT", ""},
      {"D:X.TXT", ""},
      {"A\\.\\B", ""},  // "." names the folder itself
      {"...", ""},
      {"A..B\\..C", ""},
      {"TAB\tNAME", ""},
      {"..", "a \"..\" component"},
      {"..\\X", "a \"..\" component"},
      {"A\\..", "a \"..\" component"},
      {"A/../X", "a \"..\" component"},
      {"D:..\\X", "a \"..\" component"},
      {"D:\\..\\X", "a \"..\" component"},
      {"", "an empty component"},
      {"D:", "an empty component"},
      {"D:\\", "an empty component"},
      {"\\", "an empty component"},
      {"\\\\SERVER\\X", "an empty component"},
      {"A\\\\B", "an empty component"},
      {"A\\", "an empty component"},
      {"A\r\nB", "a control character (CR)"},
      {"A\nB", "a control character (LF)"},
      {std::string("A\0B", 3), "a control character (NUL)"},
      {"A\x7f", "a control character (0x7F)"},
  };
  for (const auto& c : cases) EXPECT_EQ(entry_name_damage(c.name), c.damage) << c.name;
}

// Stricter than the entry name check: the path must start with a drive letter, a colon and a
// separator, and "." components are refused too. One trailing separator is accepted, as in
// "C:\APPS\", but "C:\\" with two is not.
TEST(PlainAbsolutePath, DriveRootAndComponents) {
  for (const char* path : {"C:\\", "c:\\apps", "C:\\APPS\\PROD", "C:\\APPS\\", "D:/X/Y", "C:\\A B"})
    EXPECT_TRUE(is_plain_absolute_path(path)) << path;
  for (const char* path : {"", "C:", "C:APPS", "\\APPS", "APPS\\PROD", "1:\\X", "C:\\A\\\\B",
                           "C:\\A\\..\\B", "C:\\.\\B", "C:\\A\\.", "C:\\A\rB", "C:\\\\"})
    EXPECT_FALSE(is_plain_absolute_path(path)) << path;
}

TEST(HeaderFault, CountsAndControlCharacters) {
  PayloadHeader header;
  header.package_names = {"Installer", "Main"};
  const struct {
    int count;
    // The accepted range is 1 to 20, with both ends and their neighbours 0 and 21 tried.
    bool fault;
  } counts[] = {{1, false}, {20, false}, {0, true}, {-1, true}, {21, true}, {100000, true}};
  for (const auto& c : counts) {
    header.stated_package_count = c.count;
    EXPECT_EQ(header_fault(header).empty(), !c.fault) << c.count;
  }
  // The loop above left 100000 in the header. A good count must be back before the text fields are
  // tried, or the count would be the fault found.
  header.stated_package_count = 2;
  for (int field = 0; field < 14; ++field) {
    // A fresh copy for each field, so that one broken field does not hide the next.
    PayloadHeader broken = header;
    *broken.text_field(field) = "value\r\nsecond line";
    // The value holds CR and then LF, and the first of them is the one named. A tab is no fault.
    EXPECT_EQ(header_fault(broken),
              std::string(header_field_name(field)) + " holds a control character (CR)");
    *broken.text_field(field) = "value\twith a tab";
    EXPECT_EQ(header_fault(broken), "") << field;
  }
  // Package names are counted from 0 in the message, so the second name is "package name 1".
  header.package_names[1] = "Ma\nin";
  EXPECT_EQ(header_fault(header), "package name 1 holds a control character (LF)");
}

// The parser accepts a count outside 1 to 20 and does not clamp it. That leaves header_fault to
// report it, which it could not do if 21 had become 20.
TEST(HeaderFault, ParsedCountIsKeptAsStated) {
  for (const char* count : {"0", "21", "99"}) {
    std::string text = "a-b-c-C:\\X-----------" + std::string(count) + "-I-M~";
    PayloadHeader header;
    ASSERT_EQ(parse_header_text(text.data(), text.size(), header), 1) << count;
    EXPECT_NE(header_fault(header), "") << count;
  }
}

}  // namespace
}  // namespace pmsfx::test
