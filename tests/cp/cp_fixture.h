// A fresh pair of drives for each test: C: and D: in a temporary host folder.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cp/cp.h"

namespace pmsfx::testing {

class CpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pmsfx-cp-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    base = tmpl;
    std::filesystem::create_directories(base / "c");
    std::filesystem::create_directories(base / "d");
    // The drive map is state of the whole process, so what the last test left is dropped before
    // the new folders are mapped. They must exist by then: a map that names a missing folder is
    // refused.
    cp_reset();
    std::string error;
    ASSERT_TRUE(
        cp_set_drive_map("C=" + (base / "c").string() + ",D=" + (base / "d").string(), error))
        << error;
  }
  void TearDown() override {
    cp_set_fault_hook(nullptr);
    cp_reset();
    // Read-only entries must not stop the clean-up.
    std::error_code ec;
    // An entry's mode is changed before the iterator steps down into it, so a closed folder can
    // still be walked. With ec, a base that can't be opened gives an empty loop.
    for (auto& e : std::filesystem::recursive_directory_iterator(base, ec))
      ::chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(base, ec);
  }
  // Host path below drive letter's folder.
  std::filesystem::path host(char drive, const std::string& rel = "") const {
    std::filesystem::path p = base / std::string(1, static_cast<char>(std::tolower(drive)));
    // Joining an empty rel would add a trailing slash to the folder's path.
    return rel.empty() ? p : p / rel;
  }
  void make_file(char drive, const std::string& rel, const std::string& text = "x") const {
    std::filesystem::create_directories(host(drive, rel).parent_path());
    std::ofstream(host(drive, rel), std::ios::binary) << text;
  }
  void make_dir(char drive, const std::string& rel) const {
    std::filesystem::create_directories(host(drive, rel));
  }
  static std::string full(const char* os2) {
    std::string out;
    // An error comes back as text such as "error 15", so a failed comparison shows the code.
    APIRET rc = cp_full_path(os2, out);
    return rc == NO_ERROR ? out : "error " + std::to_string(rc);
  }
  static bool exists(const char* os2) {
    FILESTATUS3 fs;
    return DosQueryPathInfo(os2, FIL_STANDARD, &fs, sizeof fs) == NO_ERROR;
  }
  std::filesystem::path base;
};

}  // namespace pmsfx::testing
