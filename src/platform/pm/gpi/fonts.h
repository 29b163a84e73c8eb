// Fonts: PM font names ("9.WarpSans", "9.WarpSans Bold") mapped onto the host's faces, and
// text measured with Pango. The mapping lives here and nowhere else.
#pragma once

#include <array>
#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace pmsfx::gpi {

// A PM font name taken apart: "9.WarpSans Bold" is 9 points, face "WarpSans", bold.
struct FontSpec {
  int points = 9;
  std::string face = "WarpSans";
  bool bold = false;
  bool italic = false;
};
FontSpec parse_font_name(std::string_view name);

// The host face for a PM face ("DejaVu Sans" for WarpSans, Helv and the proportional system
// fonts; "DejaVu Sans Mono" for Courier and the monospaced ones) and its pixel size.
std::string host_family(const FontSpec& spec);
double pixel_size(const FontSpec& spec);

// A Pango description of the font; the caller frees it (pango_font_description_free).
PangoFontDescription* font_description(std::string_view pm_name);

// Width of `text` (UTF-8 or code page 850 bytes, shown as Latin-1 when not UTF-8) and the
// height of one line, in pixels.
int text_width(std::string_view pm_name, std::string_view text);
int line_height(std::string_view pm_name);
// Advance width in pixels of each single byte (as to_utf8 shows it) in the font; cached per
// thread and font. Summing them measures long texts fast (no kerning), which is what word
// wrapping of large texts needs.
const std::array<double, 256>& char_advances(std::string_view pm_name);

// Size in pixels of `text` broken at blanks to at most `max_width` (as DT_WORDBREAK draws
// it): the widest line's width and the height of all lines.
struct TextSize {
  int width = 0;
  int height = 0;
};
TextSize wrapped_text_size(std::string_view pm_name, std::string_view text, int max_width);

// Distance from the top of a line to the text baseline.
int baseline(std::string_view pm_name);

// The font options of all text (measured and drawn alike): no antialiasing and full hinting,
// which gives the crisp one-colour text of PM's bitmap fonts.
void apply_font_options(PangoContext* context);

// Text as Pango wants it: valid UTF-8 stays, any other byte is taken as Latin-1.
std::string to_utf8(std::string_view text);
// UTF-8 from another program (the window system's clipboard) in the program's code page 850;
// characters it lacks become '?'.
std::string to_code_page(std::string_view utf8);
// UTF-8 as Latin-1 (X's STRING); characters beyond it become '?'.
std::string utf8_to_latin1(std::string_view utf8);
std::string latin1_to_utf8(std::string_view latin1);

}  // namespace pmsfx::gpi
