// Collects the texts of the installer's message boxes (info_box, error_box) instead of
// showing them, each answered with OK.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/messages.h"

namespace pmsfx::test {

class RecordingSink : public MessageSink {
 public:
  RecordingSink() { set_message_sink(this); }
  ~RecordingSink() override { set_message_sink(nullptr); }

  int show(const char*, const std::string& text, std::uint32_t) override {
    std::lock_guard lock(mutex_);
    texts_.push_back(text);
    return 1;  // MBID_OK
  }
  std::vector<std::string> texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> texts_;
};

}  // namespace pmsfx::test
