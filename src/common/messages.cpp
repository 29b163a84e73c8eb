#include "common/messages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "common/install_state.h"

namespace pmsfx {
namespace {

class StderrSink : public MessageSink {
 public:
  int show(const char* title, const std::string& text, std::uint32_t) override {
    std::fprintf(stderr, "%s: %s\n", title ? title : "", text.c_str());
    std::fflush(stderr);
    return 1;  // MBID_OK
  }
};

StderrSink stderr_sink;
std::atomic<MessageSink*> current_sink{&stderr_sink};
std::mutex title_mutex;
std::string title_text;
bool title_set = false;
thread_local std::vector<HeldMessage>* held_messages = nullptr;
thread_local std::function<void()> message_gate;

// Runs the thread's gate, which may show boxes of its own (without running itself again).
void pass_message_gate() {
  if (!message_gate) return;
  std::function<void()> gate = std::move(message_gate);
  message_gate = nullptr;
  gate();
  if (!message_gate) message_gate = std::move(gate);
}

std::string format_into(std::size_t capacity, const char* format, va_list args) {
  std::string text(capacity, '\0');
  int n = std::vsnprintf(text.data(), capacity, format, args);
  if (n < 0) n = 0;
  text.resize(static_cast<std::size_t>(n) < capacity ? static_cast<std::size_t>(n) : capacity - 1);
  return text;
}

int show(const std::string& text, std::uint32_t style) {
  std::string title;
  bool has_title;
  {
    std::lock_guard lock(title_mutex);
    title = title_text;
    has_title = title_set;
  }
  return current_sink.load()->show(has_title ? title.c_str() : nullptr, text, style);
}

}  // namespace

void hold_messages(std::vector<HeldMessage>* held) { held_messages = held; }

void set_message_gate(std::function<void()> gate) { message_gate = std::move(gate); }

bool hold_message(HeldMessage::Kind kind, const std::string& text) {
  if (!held_messages) return false;
  held_messages->push_back({kind, text});
  return true;
}

void set_message_sink(MessageSink* sink) { current_sink = sink ? sink : &stderr_sink; }

void set_message_title(const char* title) {
  std::lock_guard lock(title_mutex);
  title_set = title != nullptr;
  title_text = title ? title : "";
}

const char* message_title() {
  std::lock_guard lock(title_mutex);
  return title_set ? title_text.c_str() : nullptr;
}

int info_box(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_into(4096, format, args);
  va_end(args);
  if (!hold_message(HeldMessage::Kind::kInfo, text)) {
    pass_message_gate();
    show(text, kInfoBoxStyle);
  }
  return static_cast<int>(text.size());
}

int error_box(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_into(1024, format, args);
  va_end(args);
  if (hold_message(HeldMessage::Kind::kError, text)) return 1;  // MBID_OK
  pass_message_gate();
  // Only a run that is going on fails by it: a box outside a run (a support file a page
  // could not take out) must not stop later extractions or decide a later run's end.
  int running = 1;
  if (current_installation().state.compare_exchange_strong(running, 2))
    current_installation().abort_reason = 1;
  return show(text, kErrorBoxStyle);
}

std::atomic<FatalExitCheck> exit_check{nullptr};

void set_fatal_exit_check(FatalExitCheck check) { exit_check = check; }

std::atomic<ExitReport> exit_report{nullptr};

void set_exit_report(ExitReport report) { exit_report = report; }

void fatal_exit(int code) {
  if (ExitReport report = exit_report.exchange(nullptr)) report(code);
  if (FatalExitCheck check = exit_check.load()) check(code);
  std::fflush(nullptr);
  // At once, as the system ends a process: threads still at work (a text viewer that is
  // just starting, a run thread in its last message) stop where they are instead of meeting
  // the program's state torn down by static destructors under them.
  std::_Exit(code);
}

}  // namespace pmsfx
