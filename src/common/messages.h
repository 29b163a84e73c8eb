// The installer's two message functions and its fatal exit.
//
// Every message the user sees goes through info_box or error_box. The text is formatted
// here; showing it is left to a MessageSink that the program start installs (a PM message
// box). Until one is installed, or in tests, the default sink writes "TITLE: TEXT" to
// stderr and answers MBID_OK.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pmsfx {

// Message box styles used by the installer (values as PM defines them).
inline constexpr std::uint32_t kInfoBoxStyle = 0x4030;  // MB_OK | MB_INFORMATION | MB_MOVEABLE
inline constexpr std::uint32_t kErrorBoxStyle =
    0x5040;  // MB_OK | MB_ERROR | MB_SYSTEMMODAL | MB_MOVEABLE

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // Shows text under title (title may be null: no title) and returns the button id.
  virtual int show(const char* title, const std::string& text, std::uint32_t style) = 0;
};

// Installs the sink that shows messages; null restores the stderr sink. Not owned.
void set_message_sink(MessageSink* sink);

// The title every box carries: the installer title once the header is loaded, null before.
void set_message_title(const char* title);
const char* message_title();

// Formats into a 4096-character buffer and shows an information box; returns the length
// of the formatted text.
int info_box(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 1024-character buffer; marks a running installation as failed (install_state
// 1 becomes 2, abort_reason 1; outside a run neither changes) and shows an error box; returns
// the box's result.
int error_box(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A message a thread did not show but kept for another thread to show at the point where it
// belongs: the extraction's decode thread runs ahead of the thread whose turn they are.
struct HeldMessage {
  enum class Kind { kInfo, kError, kDiagnostic };
  Kind kind;
  std::string text;
};

// While set (non-null) on a thread, that thread's info and error boxes and the engine's
// diagnostics are appended to *held instead of being shown; an error box held this way marks
// the run as failed only when it is shown. Null: shown again.
void hold_messages(std::vector<HeldMessage>* held);
// True when this thread holds its messages: the text was appended.
bool hold_message(HeldMessage::Kind kind, const std::string& text);

// While set on a thread, runs before each info or error box that thread shows (not one it
// holds): the extraction first completes the files its writer thread is still writing, so
// that an earlier file's write error comes before the box. Empty: none.
void set_message_gate(std::function<void()> gate);

// Ends the process with code after flushing the C streams, without running static
// destructors or atexit handlers (other threads may still be running). The one way the
// installer leaves, fatal errors included.
[[noreturn]] void fatal_exit(int code);

// What the program says as it ends (an unattended run's summary): fatal_exit runs it with the
// code first. Null removes it.
using ExitReport = void (*)(int code);
void set_exit_report(ExitReport report);

// A check that fatal_exit runs, with the code, just before the process ends (tests use it to
// look at the state the program ends in; it may end the process itself). Null removes it.
using FatalExitCheck = void (*)(int code);
void set_fatal_exit_check(FatalExitCheck check);

}  // namespace pmsfx
