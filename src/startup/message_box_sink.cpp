#include "startup/message_box_sink.h"

#include "platform/pm/pm.h"

namespace pmsfx {

int PmMessageSink::show(const char* title, const std::string& text, std::uint32_t style) {
  return static_cast<int>(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), title, 0, style));
}

void install_pm_message_sink() {
  // Lives to the end of the process: boxes may open while it exits.
  static PmMessageSink* sink = new PmMessageSink;
  set_message_sink(sink);
}

}  // namespace pmsfx
