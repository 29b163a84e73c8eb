// The installer's entry: start-up (own executable, payload header, install path, boot
// drive) and the hand-over to the page flow.
#pragma once

namespace pmsfx {

// The file that carries the payload: start_path when it names a readable file, otherwise
// fallback (the running executable), otherwise start_path again (so the open fails).
const char* own_executable_path(const char* start_path, const char* fallback = "/proc/self/exe");

// Start-up steps 2 to 5: opens the own executable as payload_file ("Could not open SFX
// archive for reading!", exit 1), loads the header (exit 2 without a marker; "Could not load
// all required variables!", exit 3, when it is incomplete), copies default_path into
// install_path and applies the boot drive. Returns only on success.
void start_up(const char* executable_path);

// The page flow after start-up (toolkit, script functions, first page, message loop);
// returns the program's exit code.
int run_page_flow();

// The whole program after the host is set up: window system, start-up, page flow, end.
int installer_main(const char* start_path);

}  // namespace pmsfx
