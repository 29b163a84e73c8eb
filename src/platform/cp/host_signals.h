// The host's interrupt and termination signals (SIGINT, SIGTERM, SIGHUP), taken by a watcher
// thread instead of a signal handler: the signals are blocked in every thread of the program
// and the watcher waits for them with sigwait, so no handler ever runs in the middle of the
// interpreter, the window system or the C library, and the interpreter's own handlers never
// see them. What a signal means is the caller's: the watcher calls one function per signal,
// on its own thread, outside any signal context.
#pragma once

namespace pmsfx {

using HostSignalFunction = void (*)(int signal_number);

// Blocks the three signals in the calling thread (so in every thread it creates later) and
// starts the watcher, which calls on_signal for each signal that arrives. Call it before any
// other thread is started. False when the watcher could not be started (the signals are then
// left as they were).
bool start_signal_watch(HostSignalFunction on_signal);

// True once start_signal_watch has succeeded.
bool signal_watch_running();

// Sends the signal to the whole process. When the watcher takes it, this returns only after
// on_signal has dealt with it, so the caller knows the signal has had its effect (injected
// faults rely on that).
void raise_process_signal(int signal_number);

}  // namespace pmsfx
