// The processor the run and the window thread share while the run copies files.
#pragma once

namespace pmsfx {

// On the window thread, before it starts a run: the thread the run hands its files to.
void note_window_thread();

// While one lives (on the run thread), the run thread and the window thread keep to the
// processor the run started on. They hand every file's notification to each other and
// never work at the same time: on one processor such a hand-off is a switch between the two,
// across two it is a wake-up of a sleeping thread on another processor, which costs far more
// (and on a busy machine a wait for a free one). Meanwhile a waiting thread yields the
// processor to the other instead of spinning (pm_set_wait_spin). Both get their former
// processors back at its end. Where the system refuses, nothing changes.
class SharedProcessor {
 public:
  SharedProcessor();
  ~SharedProcessor();
  SharedProcessor(const SharedProcessor&) = delete;
  SharedProcessor& operator=(const SharedProcessor&) = delete;
};

}  // namespace pmsfx
