// Collects the texts of error and information boxes and of the engine's diagnostics.
#pragma once

#include <string>
#include <vector>

#include "archive/archive_reader.h"
#include "common/install_state.h"
#include "common/messages.h"

namespace pmsfx::test {

// While an instance lives, box texts go to its own list and engine diagnostics to a static one,
// because the diagnostic sink is a function without captures. The constructor empties the static
// list. Instances must not overlap, as the first destructor removes both sinks.
class MessageCapture : public MessageSink {
 public:
  MessageCapture() {
    set_message_sink(this);
    diagnostics().clear();
    set_diagnostic_sink([](const char* text) { diagnostics().push_back(text); });
    current_installation().state = 0;
  }
  ~MessageCapture() override {
    set_message_sink(nullptr);
    set_diagnostic_sink(nullptr);
    current_installation().state = 0;
  }
  int show(const char*, const std::string& text, std::uint32_t) override {
    boxes.push_back(text);
    return 1;
  }
  static std::vector<std::string>& diagnostics() {
    static std::vector<std::string> texts;
    return texts;
  }
  std::vector<std::string> boxes;
};

}  // namespace pmsfx::test
