/*
 * Names a control character for messages, by abbreviation or as two hexadecimal digits.
 */
#include "payload/record_text.h"

#include <cstdio>

namespace pmsfx {

std::string control_character_name(unsigned char c) {
  if (c == '\r') return "CR";
  if (c == '\n') return "LF";
  if (c == '\0') return "NUL";
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", c);
  return text;
}

}  // namespace pmsfx
