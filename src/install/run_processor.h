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

// Whether another thread of the run may work beside it: the run has a second processor.
bool run_has_spare_processor();

// On a thread the run thread started (which inherited its processor): while a SharedProcessor
// lives, the processors the run had before less the shared one, so that it works beside the
// two; otherwise nothing changes.
void leave_shared_processor();

}  // namespace pmsfx
