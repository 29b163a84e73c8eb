// Fake page loaders: what extract_to_memory does with a page's bytes, for tests that hand
// run_page pages of their own.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pmsfx::test {

// Appends page to text (a malloc block whose text is *length - 2 bytes long) and returns the
// grown block; the old one is freed and *length updated.
inline char* append_page_text(char* text, std::uint32_t* length, const std::string& page) {
  std::size_t old = *length - 2;
  char* grown = static_cast<char*>(std::malloc(old + page.size() + 1));
  std::memcpy(grown, text, old);
  std::memcpy(grown + old, page.data(), page.size() + 1);
  std::free(text);
  *length = static_cast<std::uint32_t>(old + page.size() + 2);
  return grown;
}

}  // namespace pmsfx::test
