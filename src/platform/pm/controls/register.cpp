#include "platform/pm/controls/controls.h"
#include "platform/pm/core/window_internal.h"

namespace pmsfx {

void pm_register_standard_classes() {
  controls::register_static_class();
  controls::register_button_class();
  controls::register_entryfield_class();
  controls::register_mle_class();
  controls::register_listbox_class();
  controls::register_combobox_class();
  controls::register_spinbutton_class();
  controls::register_slider_class();
  controls::register_container_class();
}

}  // namespace pmsfx
