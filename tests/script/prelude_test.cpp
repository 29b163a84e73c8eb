/*
 * Checks the REXX text that build_prelude makes from four header fields. lines_of splits the text
 * at CR LF so that the tests can address single lines by index; indexes 71 to 74 hold the
 * application, version, title and path as quoted REXX strings. One test compares chosen lines and
 * the general form, the others vary the length and content of the fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script_host.h"

namespace pmsfx {
namespace {

// The prelude's lines without their CR LF; fails the test when a line lacks one.
std::vector<std::string> lines_of(const std::string& prelude) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < prelude.size()) {
    std::size_t end = prelude.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << start;
    // EXPECT_NE records the failure and goes on, so the break is needed: with end at npos, end + 2
    // would wrap around to 1 and the loop would begin again near the start.
    if (end == std::string::npos) break;
    lines.push_back(prelude.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(Prelude, SeventySevenLinesWithTheirTabsAndHeaderFields) {
  std::string prelude = build_prelude("Sample", "1.0", "Sample Installer", "C:\\APPS\\SAMPLE");
  std::vector<std::string> lines = lines_of(prelude);
  // Fatal, because the indexes up to 76 below would read past the end of a shorter vector.
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(prelude.find('\n'), prelude.find("\r\n") + 1);  // no bare line feeds
  EXPECT_EQ(lines[0], "/* REXX Script */");
  EXPECT_EQ(lines[1], "BOXHORZ = 0");
  EXPECT_EQ(lines[6], "BK_FCF_TITLEBAR = \tx2d(\"1\")");
  EXPECT_EQ(lines[12], "BK_FCF_MINMAX = inst_bitor(BK_FCF_MINBUTTON, BK_FCF_MAXBUTTON)");
  EXPECT_EQ(lines[32], "BK_FCF_STANDARD = x2d(\"cc3f\")");
  EXPECT_EQ(lines[33], "BK_DT_LEFT = x2d(\"00000000\")");
  EXPECT_EQ(lines[47], "BK_DT_ERASERECT = x2d(\"00008000\")");
  EXPECT_EQ(lines[48], "BK_CLR_ERROR = -255");
  EXPECT_EQ(lines[57], "BK_CLR_RED\t= 2");
  EXPECT_EQ(lines[70], "BK_CLR_PALEGRAY = 15");
  EXPECT_EQ(lines[71], "INSTALLER_APPLICATION = \"Sample\"");
  EXPECT_EQ(lines[72], "INSTALLER_VERSION = \"1.0\"");
  EXPECT_EQ(lines[73], "INSTALLER_TITLE = \"Sample Installer\"");
  EXPECT_EQ(lines[74], "INSTALLER_PATH = \"C:\\APPS\\SAMPLE\"");
  EXPECT_EQ(lines[75], "TRUE = 1");
  EXPECT_EQ(lines[76], "FALSE = 0");
  // Only lines 7 and 58 carry a tab; every other line after the first is "NAME = VALUE".
  for (std::size_t i = 1; i < lines.size(); ++i) {
    bool has_tab = lines[i].find('\t') != std::string::npos;
    EXPECT_EQ(has_tab, i == 6 || i == 57) << "line " << i + 1;
    if (!has_tab) {
      EXPECT_NE(lines[i].find(" = "), std::string::npos) << "line " << i + 1;
    }
  }
}

TEST(Prelude, LengthIsTheTemplatesWithTheFieldsInPlaceOfTheirPlaceholders) {
  std::size_t empty = build_prelude("", "", "", "").size();
  // The fields add 2 + 1 + 0 + 4 = 7 characters, so nothing but their own text may be inserted.
  EXPECT_EQ(build_prelude("ab", "c", "", "defg").size(), empty + 7);
  // Texts that a printf format would treat specially arrive as they stand.
  std::vector<std::string> lines = lines_of(build_prelude("100%s", "%d", "\\n", ""));
  ASSERT_EQ(lines.size(), 77u);
  EXPECT_EQ(lines[71], "INSTALLER_APPLICATION = \"100%s\"");
  EXPECT_EQ(lines[72], "INSTALLER_VERSION = \"%d\"");
  EXPECT_EQ(lines[73], "INSTALLER_TITLE = \"\\n\"");
}

TEST(Prelude, ADoubleQuoteInAFieldIsDoubled) {
  std::vector<std::string> lines = lines_of(build_prelude("Say \"Hi\"", "1\"", "\"", "C:\\X"));
  ASSERT_EQ(lines.size(), 77u);
  // REXX writes a double quote inside a double-quoted string as two. Behind Hi stand the doubled
  // quote and the closing delimiter, three in all; a title of one lone quote becomes four.
  EXPECT_EQ(lines[71], "INSTALLER_APPLICATION = \"Say \"\"Hi\"\"\"");
  EXPECT_EQ(lines[72], "INSTALLER_VERSION = \"1\"\"\"");
  EXPECT_EQ(lines[73], "INSTALLER_TITLE = \"\"\"\"");
}

}  // namespace
}  // namespace pmsfx
