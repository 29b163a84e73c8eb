/*
 * Converts REXX argument strings to C++ values and fills the RXSTRING that carries a handler's
 * result. Reading reports no errors: text that is no number gives 0. For writing, result must
 * arrive with strlength holding the size of the buffer at strptr, because set_result decides by it
 * whether the text fits.
 */
#include "script/script_args.h"

#include <cstdio>
#include <cstring>

namespace pmsfx {

std::uint32_t script_number(const RXSTRING& arg) {
  const char* text = arg.strptr;
  std::size_t length = text ? arg.strlength : 0;
  std::size_t i = 0;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t value = 0;
  // Unsigned arithmetic makes overflow wrap: "4294967297" gives 1. "-5" becomes 4294967291, which
  // script_signed turns back into -5.
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  return negative ? 0u - value : value;
}

std::string script_text(const RXSTRING& arg) {
  return arg.strptr ? std::string(arg.strptr, arg.strlength) : std::string();
}

void set_result(PRXSTRING result, std::string_view text) {
  if (result->strptr == nullptr || text.size() > result->strlength) {
    // The interpreter releases a block of its own allocator.
    char* block = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(text.size() + 1)));
    // Without memory the script gets an empty string, not an error.
    if (block == nullptr) {
      set_result_empty(result);
      return;
    }
    result->strptr = block;
  }
  std::memcpy(result->strptr, text.data(), text.size());
  // From here strlength is the text's length and no longer the buffer's size.
  result->strlength = text.size();
}

void set_result_unsigned(PRXSTRING result, unsigned long value) {
  char text[24];
  set_result(result, std::string_view(text, static_cast<std::size_t>(
                                                std::snprintf(text, sizeof text, "%lu", value))));
}

void set_result_signed(PRXSTRING result, long value) {
  char text[24];
  set_result(result, std::string_view(text, static_cast<std::size_t>(
                                                std::snprintf(text, sizeof text, "%ld", value))));
}

void set_result_empty(PRXSTRING result) { result->strlength = 0; }

void set_result_no_value(PRXSTRING result) {
  // A null pointer means no value, whereas zero length with a pointer is an empty string.
  result->strptr = nullptr;
  result->strlength = 0;
}

}  // namespace pmsfx
