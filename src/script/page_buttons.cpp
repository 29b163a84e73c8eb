/*
 * Keeps the current page's button bindings in a fixed table, filled in call order. Binding an id
 * twice takes two entries, as existing ids aren't compared.
 */
#include "script/page_buttons.h"

#include <cstring>

namespace pmsfx {

void clear_page_buttons() {
  for (PageButton& button : page_buttons) button = PageButton{};
}

void bind_page_button(std::int32_t id, const char* page) {
  for (PageButton& button : page_buttons) {
    if (button.id != 0) continue;
    button.id = id;
    std::size_t n = page ? std::strlen(page) : 0;
    if (n > kPageNameCapacity - 1) n = kPageNameCapacity - 1;
    if (n) std::memcpy(button.page, page, n);
    button.page[n] = '\0';
    return;
  }
}

}  // namespace pmsfx
