// Payload files for tests: bytes written to a temporary file and opened as payload_file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "payload/payload_reader.h"

namespace pmsfx::test {

inline std::string temp_path(const char* stem) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + stem + "-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

// A file holding bytes, removed when the object goes.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes) : path_(temp_path("pmsfx-payload")) {
    std::FILE* out = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    if (out) {
      EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
      std::fclose(out);
    }
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Opens bytes as payload_file for one test.
class PayloadFileTest : public ::testing::Test {
 protected:
  void open(const std::string& bytes) {
    file_ = std::make_unique<TempFile>(bytes);
    ASSERT_TRUE(open_payload_file(file_->path().c_str()));
  }
  void TearDown() override { close_payload_file(); }

 private:
  std::unique_ptr<TempFile> file_;
};

}  // namespace pmsfx::test
