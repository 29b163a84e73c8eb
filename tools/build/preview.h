// pmsfx-build preview: every page of a finished installer pictured, as the packager's check
// before shipping. The installer runs headless on a scratch set of drives, once for each page
// it can reach: from a fresh start it presses the buttons that lead there (depth-first, each
// page by name once), pictures what is on screen and reads the page's buttons from it. The
// pictures and an index.html with the page graph go into the output folder.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "commands.h"

namespace pmsfx::build {

int cmd_preview(const Args& args);

// What a page script binds: button id to page name (inst_setbutton), and the page that
// follows the installation run (inst_start), read from its text.
struct PageBindings {
  std::map<int, std::string> buttons;
  std::string after_run;
};
PageBindings read_bindings(const std::string& script);

// One window of the installer's screen dump (the "On screen:" lines of a response failure).
struct ScreenWindow {
  int depth = 0;
  std::string class_name;
  int id = 0;
  std::string text;
  unsigned long style = 0;
  bool visible = false;
  bool enabled = true;
  long left = 0, bottom = 0, right = 0, top = 0;
};
std::vector<ScreenWindow> parse_screen(const std::string& dump);

// Controls of the newest top-level window that lie outside it (their text cannot be seen):
// one warning a control.
std::vector<std::string> layout_warnings(const std::vector<ScreenWindow>& screen);

}  // namespace pmsfx::build
