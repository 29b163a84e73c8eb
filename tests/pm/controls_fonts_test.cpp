/*
 * Checks how PM font names, text bytes and colour indexes are translated for drawing on the host.
 * A font name becomes a size, a bold flag and a host family; text becomes UTF-8; an index becomes
 * an RGB value or the caller's default. The cases are independent and need no window or message
 * queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/pm/gpi/colors.h"
#include "platform/pm/gpi/fonts.h"

namespace pmsfx::gpi {
namespace {

TEST(FontsTest, PmFontNamesMapOntoHostFaces) {
  struct Case {
    const char* name;
    int points;
    bool bold;
    const char* family;
  } cases[] = {
      {"9.WarpSans", 9, false, "DejaVu Sans"}, {"9.WarpSans Bold", 9, true, "DejaVu Sans"},
      {"9.Warpsans", 9, false, "DejaVu Sans"},  // the viewer's spelling
      {"10.Helv", 10, false, "DejaVu Sans"},   {"8.Courier", 8, false, "DejaVu Sans Mono"},
      {"WarpSans", 9, false, "DejaVu Sans"},    // no size: the standard 9 points
      {"x.WarpSans", 9, false, "DejaVu Sans"},  // a size that is no number
  };
  for (const Case& c : cases) {
    FontSpec spec = parse_font_name(c.name);
    EXPECT_EQ(spec.points, c.points) << c.name;
    EXPECT_EQ(spec.bold, c.bold) << c.name;
    EXPECT_EQ(host_family(spec), c.family) << c.name;
  }
  // Subtracting 1 lets the bold text be as wide as the regular one, but not narrower.
  EXPECT_GT(text_width("9.WarpSans Bold", "Install"), text_width("9.WarpSans", "Install") - 1);
  EXPECT_GT(line_height("9.WarpSans"), 8);
  EXPECT_LT(line_height("9.WarpSans"), 20);
  EXPECT_EQ(text_width("9.WarpSans", ""), 0);
}

TEST(FontsTest, TextThatIsNotUtf8IsShownAsCodePage850) {
  EXPECT_EQ(to_utf8("plain"), "plain");
  EXPECT_EQ(to_utf8("\xc3\xa9t\xc3\xa9"), "\xc3\xa9t\xc3\xa9");  // already UTF-8
  // The literal is split because a hex escape takes in every hex digit that follows, and b and e
  // are such digits.
  EXPECT_EQ(to_utf8("\x81"
                    "ber"),
            "\xc3\xbc"
            "ber");  // 0x81 is u-umlaut in code page 850
  // The explicit length 3 keeps the zero byte in the string; the conversion then drops it.
  EXPECT_EQ(to_utf8(std::string("a\0b", 3)), "ab");
}

TEST(ColorsTest, IndexesHaveOs2sValues) {
  EXPECT_EQ(rgb_of_index(CLR_PALEGRAY, kWhite), (Rgb{204, 204, 204}));
  EXPECT_EQ(rgb_of_index(CLR_DARKGRAY, kWhite), (Rgb{128, 128, 128}));
  EXPECT_EQ(rgb_of_index(CLR_BLUE, kWhite), (Rgb{0, 0, 255}));
  EXPECT_EQ(rgb_of_index(CLR_BROWN, kWhite), (Rgb{128, 128, 0}));
  // The default passed here differs from the expected colour, so falling back to it would fail the
  // test.
  EXPECT_EQ(rgb_of_index(CLR_BLACK, kWhite), kBlack);
  EXPECT_EQ(rgb_of_index(CLR_WHITE, kBlack), kWhite);
  EXPECT_EQ(rgb_of_index(CLR_DEFAULT, kPaleGray), kPaleGray);  // the window's own default
  // An index outside the table gets the default as well.
  EXPECT_EQ(rgb_of_index(99, kPaleGray), kPaleGray);
}

}  // namespace
}  // namespace pmsfx::gpi
