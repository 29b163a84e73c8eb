#include "common/installation.h"

namespace pmsfx {
namespace {

// The process runs one installation; it lives as long as the process. Changed only on the
// main thread while no run thread is started (tests swap it between cases).
Installation process_installation;
Installation* current = &process_installation;

}  // namespace

Installation& current_installation() { return *current; }

ScopedInstallation::ScopedInstallation(Installation& installation) : previous_(current) {
  current = &installation;
}

ScopedInstallation::~ScopedInstallation() { current = previous_; }

}  // namespace pmsfx
