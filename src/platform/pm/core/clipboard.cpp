// The clipboard's text, shared by every thread, and the bridge to a live display's.
#include <mutex>
#include <string>

#include "platform/pm/core/window_internal.h"

namespace pmsfx {
namespace {

// Keeps one text for the whole process under a mutex, with optional bridge hooks around it.
// Storing only replaces the text, while copying also calls the `copied` hook. Pasting asks the
// `paste` hook first.
struct Clipboard {
  std::mutex m;
  std::string text;
  ClipboardBridge bridge;
};

Clipboard& clipboard() {
  static auto* c = new Clipboard;
  return *c;
}

}  // namespace

void pm_set_clipboard_bridge(ClipboardBridge bridge) {
  std::lock_guard lock(clipboard().m);
  clipboard().bridge = bridge;
}

void pm_clipboard_store(std::string text) {
  std::lock_guard lock(clipboard().m);
  clipboard().text = std::move(text);
}

void pm_clipboard_copy(std::string text) {
  void (*copied)() = nullptr;
  {
    std::lock_guard lock(clipboard().m);
    clipboard().text = std::move(text);
    copied = clipboard().bridge.copied;
  }
  // Runs after the lock is released; a hook that reads the text back would otherwise deadlock.
  if (copied) copied();
}

std::string pm_clipboard_text() {
  std::lock_guard lock(clipboard().m);
  return clipboard().text;
}

void pm_clipboard_paste(HWND target) {
  bool (*paste)(HWND) = nullptr;
  {
    std::lock_guard lock(clipboard().m);
    paste = clipboard().bridge.paste;
  }
  // A hook that returns true has taken the paste over; otherwise the target gets EM_PASTE.
  if (paste && paste(target)) return;
  WinSendMsg(target, EM_PASTE, nullptr, nullptr);
}

}  // namespace pmsfx
