// How the window system's threads wait for each other: an extension of this stand-in, for
// the layers above that know which threads talk.
#pragma once

namespace pmsfx {

// Whether a thread waiting for a message or for a reply first watches for it a moment
// spinning before it sleeps (on by default: threads on processors of their own then hand
// messages to each other without a system call). Off while the threads that talk share one
// processor: a watching thread then gives the processor to the other at each look instead.
void pm_set_wait_spin(bool on);

}  // namespace pmsfx
