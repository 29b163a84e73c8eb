// WinInitialize: the window core's classes and anchor block, then every standard control
// class ("#2", "#3", "#5" ...). It lives with the controls, above the core, because it is
// what makes them exist; the core knows no control.
#include <mutex>

#include "platform/pm/controls/controls.h"
#include "platform/pm/core/window_internal.h"

namespace {

std::once_flag g_standard_classes_once;

void register_standard_classes() {
  using namespace pmsfx::controls;
  register_static_class();
  register_button_class();
  register_entryfield_class();
  register_mle_class();
  register_listbox_class();
  register_combobox_class();
  register_spinbutton_class();
  register_slider_class();
  register_container_class();
}

}  // namespace

HAB APIENTRY WinInitialize(ULONG) {
  // The core's classes first: a control may re-register one of them.
  HAB hab = pmsfx::pm_initialize_core();
  std::call_once(g_standard_classes_once, register_standard_classes);
  return hab;
}
