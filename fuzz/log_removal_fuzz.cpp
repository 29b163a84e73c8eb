// The removal after an aborted run reads the install log back: an arbitrary log (the
// input's first two NUL-separated parts are the product name and version the removal looks
// for, the rest is the log) over a drive holding a few installed files. Whatever the log
// says, the removal may delete only on the mapped drive and must never crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_drive.h"
#include "fuzz_input.h"
#include "install/install_log.h"
#include "payload/payload_reader.h"
#include "platform/cp/cp.h"

namespace {

constexpr char kLog[] = "C:\\OS2\\INSTALL\\DODODI.LOG";
const char* const kInstalled[] = {"C:\\APPS\\A.EXE", "C:\\APPS\\B.TXT", "C:\\APPS\\SUB\\C.DLL"};

void put(const char* path, const std::string& bytes) {
  std::FILE* out = pmsfx::cp_fopen(path, "wb");
  if (!out) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pmsfx::fuzz::map_fuzz_drive();
  DosCreateDir("C:\\APPS", nullptr);
  DosCreateDir("C:\\APPS\\SUB", nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  auto parts = fuzz::split_input(data, size, 3);
  for (const char* path : kInstalled) put(path, "x");
  put(kLog, parts[2]);
  payload_file.files_done = 0;
  remove_installed_files(kLog, parts[0].c_str(), parts[1].c_str());
  if (payload_file.files_done > 0) std::abort();  // every attempt counts one down
  return 0;
}
