// One extraction at a time: the payload stream, the extraction engine and the process-wide
// current directory are shared by the installation run, the page changes, the text viewer and
// the script functions that take files out of package 0. Every one of them holds the engine
// while it extracts.
//
// A thread that has to wait for the engine and owns a message queue keeps handling the
// messages sent to it meanwhile, so a wait never blocks a thread whose synchronous
// notifications the holder is waiting on (the run sends to the main thread while it holds the
// engine). The engine may be taken again by the thread that holds it (a message handled while
// holding it can lead to another extraction on the same thread).
#pragma once

#include <cstdint>

namespace pmsfx {

// Takes the engine, waiting while another thread holds it.
void acquire_engine();
// Gives it back; the next waiter (if any) takes it.
void release_engine();
// True when the calling thread holds the engine.
bool engine_held_here();

class EngineHold {
 public:
  EngineHold() { acquire_engine(); }
  ~EngineHold() { release_engine(); }
  EngineHold(const EngineHold&) = delete;
  EngineHold& operator=(const EngineHold&) = delete;
};

// extract_to_temp and extract_to_memory while holding the engine.
int guarded_extract_to_temp(const char* name);
char* guarded_extract_to_memory(const char* name, char* text, std::uint32_t* length);

}  // namespace pmsfx
