// Control states in words, for the automation agent's window listings.
#include <string>

#include "platform/pm/controls/container_state.h"
#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/controls/listbox_state.h"
#include "platform/pm/controls/mle_state.h"
#include "platform/pm/controls/slider_state.h"

namespace pmsfx::controls {
namespace {

// Builds a one-line description of a control by looking up its window class name and branching on
// it. Buttons and statics are read through style bits, a message or the static's handle; the other
// kinds are read through a pointer to the state their own control code keeps. A null state pointer
// or a class without a branch gives an empty string.
std::string class_of(HWND hwnd) {
  char name[16] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return name;
}

}  // namespace

std::string describe_state(HWND hwnd) {
  std::string name = class_of(hwnd);
  if (name == WC_BUTTON) {
    ULONG kind = class_style(hwnd) & BS_PRIMARYSTYLES;
    if (kind == BS_PUSHBUTTON || kind == BS_USERBUTTON) return (class_style(hwnd) & BS_DEFAULT) ? "default" : "";
    USHORT check = SHORT1FROMMR(WinSendMsg(hwnd, BM_QUERYCHECK, 0, 0));
    // Values other than 1 and 2 read as "unchecked".
    return check == 1 ? "checked" : check == 2 ? "indeterminate" : "unchecked";
  }
  if (name == WC_LISTBOX) {
    const ListBoxState* state = listbox_state(hwnd);
    if (!state) return "";
    std::string out = "items=" + std::to_string(state->items.size()) + " selected=";
    bool first = true;
    // With items 0 and 2 of three selected this gives "items=3 selected=0,2"; with none selected,
    // "selected=" ends the string.
    for (size_t i = 0; i < state->items.size(); ++i)
      if (state->items[i].selected) {
        out += (first ? "" : ",") + std::to_string(i);
        first = false;
      }
    return out;
  }
  if (name == WC_SLIDER) {
    const SliderState* state = slider_state(hwnd);
    if (!state) return "";
    return "arm=" + std::to_string(slider_arm(hwnd, *state)) + "/" +
           std::to_string(slider_geometry(hwnd, *state).length);
  }
  if (name == WC_CONTAINER) {
    const ContainerState* state = container_state(hwnd);
    if (!state) return "";
    std::string out = "records=" + std::to_string(state->records.size());
    // Each selected record adds its own field, so records 1 and 3 of four give "records=4
    // selected=1 selected=3".
    for (size_t i = 0; i < state->records.size(); ++i)
      if (state->records[i]->flRecordAttr & CRA_SELECTED) out += " selected=" + std::to_string(i);
    return out;
  }
  if (name == WC_MLE) {
    const MleState* state = mle_state(hwnd);
    if (!state) return "";
    return "length=" + std::to_string(state->text.size()) + (state->read_only ? " readonly" : "");
  }
  if (name == WC_STATIC) {
    ULONG handle = static_handle(hwnd);
    return handle ? "handle=" + std::to_string(handle) : "";
  }
  return "";
}

}  // namespace pmsfx::controls
