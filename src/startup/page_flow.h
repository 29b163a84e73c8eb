// The page flow: the toolkit, the script functions, the first page and the message loop;
// installer_hook, which turns page-button commands into page changes and hands the
// installation run's and the directory chooser's messages to them.
#pragma once

#include <cstdint>

#include "platform/pm/pm.h"

namespace pmsfx {

// The first page script.
inline constexpr const char* kFirstPage = "page1.cmd";

// Start-up step 6 on the main thread, whose anchor block and queue exist: bk_init without a
// queue of its own, the script functions, page1.cmd, bk_main_loop with installer_hook until
// WM_QUIT, deregistration. Returns the exit code (0).
int run_page_flow(HAB anchor);

// The hook of every toolkit client window. Always -1 (not handled): the toolkit's own
// processing of the message goes on.
//   WM_COMMAND      page change when the low 16 bits of mp1 name a used page_buttons entry
//   WM_CONTROL      the directory chooser's drive list and container
//   WM_USER         the installation run's progress
//   WM_USER + 1     the end of the installation run
std::int32_t installer_hook(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);

// The page change of a page button with this id: the first used entry with the id, its page
// taken out of package 0 into the temporary directory, run, and the file deleted, unless a
// running installation keeps the page from running. False when no entry has the id
// (nothing happens then).
bool change_page(std::uint16_t id);

// Where installer_hook meets the installation run and the directory chooser
// (hook_extensions.cpp): WM_CONTROL, WM_USER and WM_USER + 1 go to the notification handler;
// a page change goes ahead only when the run allows it.
void hook_notification(HWND window, ULONG msg, MPARAM mp1, MPARAM mp2);
bool hook_page_change_allowed(const char* page);
// The extraction calls of page changes and of run_page; the payload stream, the engine and
// the current directory are shared with a running installation.
int hook_extract_to_temp(const char* name);
char* hook_extract_to_memory(const char* name, char* text, std::uint32_t* length);

}  // namespace pmsfx
