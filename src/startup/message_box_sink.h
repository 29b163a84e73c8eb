// info_box and error_box shown as PM message boxes owned by the desktop.
#pragma once

#include "common/messages.h"

namespace pmsfx {

class PmMessageSink : public MessageSink {
 public:
  int show(const char* title, const std::string& text, std::uint32_t style) override;
};

// The sink the program installs once the main thread has its message queue.
void install_pm_message_sink();

}  // namespace pmsfx
