// The standard control classes: registration and the few queries other parts of the PM
// stand-in (the painting layer, the automation agent) make of a control's state.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx::controls {

// One registration function per control file; WinInitialize calls them all.
void register_static_class();
void register_button_class();
void register_entryfield_class();
void register_mle_class();
void register_listbox_class();
void register_combobox_class();
void register_spinbutton_class();
void register_slider_class();
void register_container_class();

// The two parts of a combination box and whether its list is showing.
struct ComboParts {
  HWND entry = NULLHANDLE;
  HWND list = NULLHANDLE;
  bool list_showing = false;
};
ComboParts combobox_parts(HWND hwnd);

// The values a spin button offers, lowest first: its array, or the numbers of its limits
// (at most `limit` of them); empty when it has neither.
std::vector<std::string> spinbutton_values(HWND hwnd, std::size_t limit);

// The handle a static shows (SS_BITMAP / SS_ICON).
ULONG static_handle(HWND hwnd);

}  // namespace pmsfx::controls
