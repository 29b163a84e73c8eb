// Feeds arbitrary bytes to the archive reader and decoder as one package archive: the
// header search, every header, the entry-name rule, and the decoding of every entry with
// its CRC check, up to a header or a data area the archive's end cuts short.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "archive/ace_decoder.h"
#include "archive/archive_reader.h"
#include "archive/entry_names.h"
#include "archive/extraction_state.h"
#include "common/messages.h"

namespace {

class QuietSink : public pmsfx::MessageSink {
 public:
  int show(const char*, const std::string&, std::uint32_t) override { return 1; }
};

QuietSink quiet;

// Entries may claim up to 4 GiB; decoding the first 256 KiB of each covers every path.
constexpr std::size_t kOutputLimitPerEntry = 256u << 10;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  pmsfx::set_message_sink(&quiet);
  pmsfx::set_diagnostic_sink([](const char*) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemorySource source(bytes);
  ExtractionStatus = 0;
  reset_reader();
  reset_decoder();
  // A small dictionary keeps each run fast and makes wrapping common.
  dictionary_bits_limit = size % 8 == 0 ? 20 : 10;
  set_archive_window(&source, 0, size);
  start_engine();
  if (locate_archive()) {
    std::vector<std::uint8_t> buffer(2048);
    while (ExtractionStatus == 0 && read_header(true)) {
      if (archive_header.type != ace::kTypeFile) continue;
      // A sound name never climbs: no ".." component may pass the rule.
      const std::string_view name = archive_header.name_bytes();
      if (entry_name_damage(name).empty() &&
          (name == ".." || name.find("\\..\\") != std::string_view::npos ||
           name.substr(0, 3) == "..\\"))
        __builtin_trap();
      start_entry();
      if (ExtractionStatus != 0) break;
      std::size_t total = 0;
      while (ExtractionStatus == 0 && total < kOutputLimitPerEntry) {
        std::size_t n = decode_block(buffer.data(), buffer.size());
        if (n == 0) break;
        total += n;
      }
      volatile bool intact = entry_crc() == archive_header.file.crc;
      (void)intact;
    }
  }
  (void)header_cut_short();
  stop_engine();
  set_archive_window(nullptr, 0, 0);
  return 0;
}
