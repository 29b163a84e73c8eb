/*
 * Takes numbered pictures of the visible windows and keeps an index of them. take_screenshots does
 * the work; the viewer hook and the answerers for message boxes and dialogs call it as such a
 * window opens. The folder and the index state each have a mutex of their own, because these calls
 * may come from different threads. An empty folder turns the pictures off.
 */
#include "startup/screenshots.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "dialogs/text_viewer.h"
#include "platform/pm/agent/agent.h"
#include "platform/pm/gpi/render.h"
#include "platform/pm/pm.h"

namespace pmsfx {
namespace {

std::mutex folder_mutex;
std::string screenshot_folder;
std::atomic<int> occasions{0};

std::mutex index_mutex;
std::string current_page;
// Set once the index has been opened, so the first successful open empties an old file and later
// ones append. If the open fails, the next picture tries afresh.
bool index_begun = false;

// A field of the index: its tabs and line ends would split the line.
std::string index_field(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return text;
}

void add_to_index(const std::string& folder, const char* file, HWND window, const char* occasion) {
  char title[256] = {};
  WinQueryWindowText(window, sizeof title, title);
  std::lock_guard lock(index_mutex);
  std::FILE* index = std::fopen((folder + "/index.txt").c_str(), index_begun ? "a" : "w");
  if (!index) return;
  index_begun = true;
  std::fprintf(index, "%s\t%s\t%s\t%s\n", file, index_field(current_page).c_str(),
               index_field(title).c_str(), occasion);
  std::fclose(index);
}

}  // namespace

void set_screenshot_page(const char* page) {
  std::lock_guard lock(index_mutex);
  current_page = page ? page : "";
}

void set_screenshot_folder(const std::string& folder) {
  std::lock_guard lock(folder_mutex);
  screenshot_folder = folder;
  // The plus turns the lambda into a function pointer, which the conditional needs to share a type
  // with nullptr.
  set_viewer_shown_hook(folder.empty() ? nullptr : +[] { take_screenshots("viewer"); });
}

bool screenshots_wanted() {
  std::lock_guard lock(folder_mutex);
  return !screenshot_folder.empty();
}

void take_screenshots(const char* occasion) {
  std::string folder;
  {
    // The folder is copied under the lock and the lock released, so it is not held while the
    // pictures are written.
    std::lock_guard lock(folder_mutex);
    folder = screenshot_folder;
  }
  if (folder.empty()) return;
  int number = ++occasions;
  int k = 0;
  for (HWND top : agent::top_level_windows()) {
    if (!WinIsWindowVisible(top)) continue;
    char name[64];
    // The second visible window on the third occasion, a box, becomes 0003-box-2.png. Hidden
    // windows do not use up a K.
    std::snprintf(name, sizeof name, "%04d-%s-%d.png", number, occasion, ++k);
    gpi::write_window_png(top, folder + "/" + name);
    // On a box's or dialog's occasion the topmost window is that box; the rest are pages.
    add_to_index(folder, name, top, k == 1 ? occasion : "page");
  }
}

void install_screenshot_answerers(bool headless) {
  agent::set_message_box_answerer(
      [headless](const agent::MessageBoxInfo& box) -> std::optional<ULONG> {
        take_screenshots("box");
        if (headless && box.buttons.size() == 1 && box.buttons[0] == MBID_OK) return MBID_OK;
        return std::nullopt;
      });
  agent::set_dialog_answerer([](HWND, USHORT) -> std::optional<USHORT> {
    take_screenshots("dialog");
    return std::nullopt;
  });
}

}  // namespace pmsfx
