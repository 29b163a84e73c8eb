// A fresh installation made current for one test: every case starts from the defaults (no
// paths, nothing selected, no run, no install window), and what a case sets up never reaches
// the next one. Fixtures inherit it next to ::testing::Test.
#pragma once

#include "common/installation.h"

namespace pmsfx::test {

class FreshInstallation {
 protected:
  Installation& installation() { return installation_; }

 private:
  Installation installation_;
  ScopedInstallation current_{installation_};
};

}  // namespace pmsfx::test
