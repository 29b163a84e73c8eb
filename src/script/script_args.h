// Reading script function arguments and writing their results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/rexx.h"

namespace pmsfx {

// Handler result for an incorrect call.
inline constexpr APIRET kIncorrectCall = 40;

// A numeric argument: blanks and tabs skipped, one optional sign, decimal digits up to the
// first other character, none give 0; the value wraps within 32 bits. An omitted argument is 0.
std::uint32_t script_number(const RXSTRING& arg);
inline std::int32_t script_signed(const RXSTRING& arg) {
  return static_cast<std::int32_t>(script_number(arg));
}

// A text argument as the interpreter passed it (an omitted argument is empty).
std::string script_text(const RXSTRING& arg);

// Results: text (into the interpreter's buffer when it fits, otherwise into a block from
// RexxAllocateMemory, which the interpreter releases), "%lu", "%d", the empty string, and no
// value at all (null pointer).
void set_result(PRXSTRING result, std::string_view text);
void set_result_unsigned(PRXSTRING result, unsigned long value);
void set_result_signed(PRXSTRING result, long value);
void set_result_empty(PRXSTRING result);
void set_result_no_value(PRXSTRING result);

}  // namespace pmsfx
