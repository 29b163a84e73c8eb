// The response-file parser on arbitrary text, and the glob matcher on arbitrary pattern and
// text pairs (the input's first NUL byte separates them). A parsed file's steps must each
// parse again from their own source text to the same step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "startup/response/response_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pmsfx::response;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseResult result = parse_response(text);
  if (result.ok) {
    for (const Step& step : result.steps) {
      Step again;
      bool has_step = false;
      std::string error;
      if (!parse_response_line(step.source, step.line, again, has_step, error) || !has_step ||
          again.kind != step.kind || again.id != step.id || again.text != step.text ||
          again.index != step.index || again.answer != step.answer || again.by_text != step.by_text)
        std::abort();
    }
  } else if (result.error.empty() || result.error_line < 1) {
    std::abort();
  }

  auto parts = pmsfx::fuzz::split_input(data, size, 2);
  if (parts[0].size() <= 64 && parts[1].size() <= 256) {
    bool match = glob_match(parts[0], parts[1]);
    if (parts[0] == parts[1] && parts[0].find_first_of("*?") == std::string::npos && !match)
      std::abort();
    if (!glob_match("*", parts[1])) std::abort();
  }
  return 0;
}
