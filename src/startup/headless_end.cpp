// A headless program that nobody drives any more: no response file, or its steps all done.
// When every thread with a message queue has been waiting for input for a while, nothing can
// happen again: the program says what is on screen and why it stops, and ends with the exit
// code of a question without an answer.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "common/messages.h"
#include "install/destination.h"
#include "platform/pm/agent/agent.h"
#include "startup/response/response_player.h"
#include "startup/startup.h"

namespace pmsfx {
namespace {

using std::chrono::milliseconds;

// How long the program must have been waiting, looked at this often.
constexpr milliseconds kLook{100};
constexpr int kIdleLooks = 10;

std::string why_stopped(bool had_response_file) {
  std::string driver = had_response_file ? "the response file is done" : "no response file";
  if (auto box = agent::open_message_box()) {
    bool notice = box->buttons.size() == 1 && box->buttons[0] == MBID_OK;
    return driver + " and nobody can " + (notice ? "close" : "answer") + " the message box \"" +
           box->text + "\"";
  }
  // The overwrite question is a dialog of its own.
  for (HWND top : agent::top_level_windows()) {
    if (!WinIsWindowVisible(top) || WinQueryWindowUShort(top, QWS_ID) != kConfirmDialogId) continue;
    char text[1024] = {};
    WinQueryDlgItemText(top, kConfirmTextId, sizeof text, text);
    return driver + " and nobody can answer the question \"" + text + "\"";
  }
  return driver + " and the program waits for input that only a person at the screen can give";
}

void watch(bool had_response_file) {
  int idle_looks = 0;
  for (;;) {
    std::this_thread::sleep_for(kLook);
    if (had_response_file && !response::player_done()) {
      idle_looks = 0;
      continue;
    }
    idle_looks = agent::all_waiting_for_input() ? idle_looks + 1 : 0;
    if (idle_looks < kIdleLooks) continue;
    std::string screen = agent::dump_windows();
    std::string message = "pmsfx-stub: headless, cannot go on: " + why_stopped(had_response_file) +
                          "\nOn screen:" + (screen.empty() ? " nothing\n" : "\n" + screen);
    std::fputs(message.c_str(), stderr);
    fatal_exit(response::kResponseExitCode);
  }
}

}  // namespace

void watch_headless_end(bool had_response_file) { std::thread(watch, had_response_file).detach(); }

}  // namespace pmsfx
