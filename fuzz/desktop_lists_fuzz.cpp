// The header's desktop-object lists: the record splitter on arbitrary text with every
// separator count the lists use, and the whole object creation on four random lists
// (folders, programs, shadows, other objects; the input's NUL bytes separate them) against
// a shell store on the targets' own drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_drive.h"
#include "fuzz_input.h"
#include "install/desktop_objects.h"
#include "install/header_lists.h"
#include "install/selection.h"
#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/wps/wps.h"

namespace {

// The records joined by their separators give the list back: nothing is lost, nothing is
// taken from a neighbouring record.
void check_split(std::string_view list, int separator_count) {
  std::string joined;
  bool tail_seen = false;
  pmsfx::split_records(list, separator_count, [&](const pmsfx::ListRecord& record) {
    if (tail_seen) std::abort();  // nothing follows the tail
    if (record.fields.size() != static_cast<std::size_t>(separator_count)) std::abort();
    if (record.separators > separator_count) std::abort();
    if (record.complete != (record.separators == separator_count)) std::abort();
    for (int i = 0; i < separator_count; ++i) {
      const std::string& field = record.fields[static_cast<std::size_t>(i)];
      if (i > record.separators && !field.empty()) std::abort();
      if (field.find(',') != std::string::npos) std::abort();
      if (i <= record.separators) joined += field;
      if (i < record.separators) joined += ',';
    }
    if (!record.complete) tail_seen = true;
    return true;
  });
  if (!tail_seen || joined != list) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pmsfx::fuzz::map_fuzz_drive();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  std::string_view whole(reinterpret_cast<const char*>(data), size);
  for (int count : {1, 2, 3, 4, 5, 6, 7}) check_split(whole, count);

  auto parts = fuzz::split_input(data, size, 4);
  payload_header = PayloadHeader{};
  payload_header.folder_list = parts[0];
  payload_header.program_list = parts[1];
  payload_header.shadow_list = parts[2];
  payload_header.object_list = parts[3];
  set_path(current_installation().install_path, "C:\\APPS\\PRODUCT");
  set_path(current_installation().user_path, "C:\\APPS\\PRODUCT\\USER");
  for (int i = 0; i < kMaxPackages; ++i) current_installation().package_selected[i] = i % 2;
  DosDelete(wps_store_path().c_str());
  create_desktop_objects();
  // Whatever was created can be listed again.
  for (const WpsObject& object : wps_objects())
    if (object.handle == 0) std::abort();
  return 0;
}
