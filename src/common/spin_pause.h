// One step of a thread that looks at a shared value again and again before it sleeps.
#pragma once

namespace pmsfx {

// Tells the processor that this is a wait loop: the sibling thread of its core runs on.
inline void spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace pmsfx
