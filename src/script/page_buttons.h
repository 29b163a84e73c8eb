// Which control of the current page leads to which page script.
#pragma once

#include <cstdint>

namespace pmsfx {

inline constexpr int kPageButtonCount = 20;
inline constexpr int kPageNameCapacity = 52;  // 51 characters and the terminator

struct PageButton {
  std::int32_t id = 0;  // 0: free
  char page[kPageNameCapacity] = {};
};

// Process-wide window-system state: the bindings of the one page on screen, made and read by
// the page scripts and the page flow on the main thread only.
inline PageButton page_buttons[kPageButtonCount];

// Every entry free with an empty name; done whenever a page starts.
void clear_page_buttons();
// Stores the binding in the first free entry (names cut to 51 characters); nothing when all
// are in use. An id of 0 stores an entry that stays free.
void bind_page_button(std::int32_t id, const char* page);

}  // namespace pmsfx
