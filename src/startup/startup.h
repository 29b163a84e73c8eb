// The installer's entry: start-up (window system, own executable, payload header, install
// path, boot drive), the hand-over to the page flow and the end.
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

// Takes SIGINT, SIGTERM and SIGHUP on a watcher thread from now on (call it before any other
// thread starts): SIGINT while the run copies files is its "User break"; any other signal
// ends the program with 128 + the signal number, after rolling back a run that is going on.
bool watch_host_signals();

// Headless: once nothing drives the program (no response file, or its steps all done) and
// every thread has been waiting for input for a second, writes what is on screen and
// why to stderr and ends the program with exit code 4.
void watch_headless_end(bool had_response_file);

// The whole program after the host is set up: the main thread's anchor block and queue, the
// message boxes, the response player when host_options names a file, start-up, the page flow
// (page_flow.h), and the end. Returns the exit code.
int installer_main(const char* start_path);

}  // namespace pmsfx
