// Emulated drives for tests that call the CP layer in this process.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/cp/cp.h"

namespace pmsfx::test {

// A fresh CP layer with C: (the boot drive, made current) and D: on these host folders.
// Callers wrap it in ASSERT_NO_FATAL_FAILURE.
inline void map_drives(const std::filesystem::path& c, const std::filesystem::path& d) {
  cp_reset();
  std::string error;
  ASSERT_TRUE(cp_map_drive('C', c.string(), error)) << error;
  ASSERT_TRUE(cp_map_drive('D', d.string(), error)) << error;
  ASSERT_TRUE(cp_set_boot_drive('C', error)) << error;
  ASSERT_EQ(DosSetDefaultDisk(3), NO_ERROR);
}

}  // namespace pmsfx::test
