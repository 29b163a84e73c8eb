// Feeds arbitrary bytes to the archive reader and decoder as one package archive: the
// header search, every header, the entry-name rule, and the decoding of every entry with
// its CRC check, up to a header or a data area the archive's end cuts short.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "archive/entry_loop.h"
#include "archive/entry_names.h"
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

// Decodes every entry up to the limit, and checks the name rule on the way.
class FuzzWalk : public pmsfx::EntryVisitor {
 public:
  Plan entry(pmsfx::AceReader& reader) override {
    // A sound name never climbs: no ".." component may pass the rule.
    const std::string_view name = reader.header().name_bytes();
    if (pmsfx::entry_name_damage(name).empty() &&
        (name == ".." || name.find("\\..\\") != std::string_view::npos ||
         name.substr(0, 3) == "..\\"))
      __builtin_trap();
    return Plan::kDecode;
  }
  pmsfx::EntrySink& sink(pmsfx::AceReader&) override {
    sink_ = pmsfx::CountingSink(kOutputLimitPerEntry);
    return sink_;
  }

 private:
  pmsfx::CountingSink sink_;
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  MemorySource source(bytes);
  ExtractionControl control;
  AceReader reader(control);
  reader.open(&source, 0, size);
  // A small dictionary keeps each run fast and makes wrapping common.
  AceDecoder decoder(reader, size % 8 == 0 ? 20 : 10);
  decoder.start();
  if (reader.locate()) {
    FuzzWalk walk;
    walk_entries(reader, decoder, walk);
  }
  return 0;
}
