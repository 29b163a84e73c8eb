// The rule for text that goes into a one-line record (an install log line, a CONFIG.SYS line,
// a desktop object's setup string, a line of the page prelude): it holds no control
// character other than TAB, so it can never end its line early or start a second one.
#pragma once

#include <string>
#include <string_view>

namespace pmsfx {

// True for CR, LF, NUL, every other character below 0x20 except TAB, and DEL.
inline bool is_record_breaking(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// The offset of the first record-breaking character of text, or npos.
inline std::size_t record_break_in(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (is_record_breaking(static_cast<unsigned char>(text[i]))) return i;
  return std::string_view::npos;
}

inline bool fits_one_record(std::string_view text) {
  return record_break_in(text) == std::string_view::npos;
}

// "CR", "LF", "NUL" or "0x1B" for a record-breaking character, for messages.
std::string control_character_name(unsigned char c);

}  // namespace pmsfx
