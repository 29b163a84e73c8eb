#include "script/page_diagnostics.h"

#include <cctype>
#include <cstdio>
#include <mutex>
#include <regex>

namespace pmsfx {
namespace {

constexpr int kPreludeLines = 77;
constexpr const char* kExitName = "PMSFX_PAGE_OUTPUT";

std::mutex page_mutex;
std::string page_name;
bool failed = false;
// The interpreter's echo of the source line of an error, held until the error's own line:
// both go out as one line.
thread_local std::string held_echo;

// Makes "N" a page line number.
std::string page_number(long n, int prelude_lines) {
  if (n > prelude_lines) return std::to_string(n - prelude_lines);
  return std::to_string(n) + " of the prelude";
}

LONG APIENTRY page_output_exit(LONG function, LONG subfunction, PEXIT parameters) {
  if (function != RXSIO || subfunction != RXSIOTRC) return RXEXIT_NOT_HANDLED;
  const auto* trace = reinterpret_cast<const RXSIOTRC_PARM*>(parameters);
  std::string line(trace->rxsio_string.strptr ? trace->rxsio_string.strptr : "",
                   trace->rxsio_string.strlength);
  line = page_line_numbers(line, kPreludeLines);
  const bool echo = line.find(" +++ ") != std::string::npos;
  if (line.rfind("Error ", 0) == 0) {
    note_page_failed();
    // The interpreter names the page, the line and the cause; with the source line it
    // echoed, that is one line.
    const std::size_t mark = held_echo.find(" +++ ");
    const std::string source = mark == std::string::npos ? "" : held_echo.substr(mark + 5);
    std::fprintf(stderr, "pmsfx-stub: %s%s%s%s\n", line.c_str(), source.empty() ? "" : " (",
                 source.c_str(), source.empty() ? "" : ")");
    held_echo.clear();
  } else {
    if (!held_echo.empty()) std::fprintf(stderr, "%s\n", held_echo.c_str());
    held_echo.clear();
    if (echo)
      held_echo = line;
    else
      std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  return RXEXIT_HANDLED;
}

}  // namespace

std::string current_page() {
  std::lock_guard lock(page_mutex);
  return page_name;
}

void set_current_page(const char* name) {
  std::lock_guard lock(page_mutex);
  page_name = name ? name : "";
  failed = false;
}

bool last_page_failed() {
  std::lock_guard lock(page_mutex);
  return failed;
}

void note_page_failed() {
  std::lock_guard lock(page_mutex);
  failed = true;
}

void clear_page_failed() {
  std::lock_guard lock(page_mutex);
  failed = false;
}

void report_page_problem(const std::string& cause) {
  std::string page;
  {
    std::lock_guard lock(page_mutex);
    page = page_name;
  }
  std::fprintf(stderr, "pmsfx-stub: %s: %s\n", page.empty() ? "start" : page.c_str(),
               cause.c_str());
  std::fflush(stderr);
}

const char* page_output_exit_name() { return kExitName; }

void flush_page_output() {
  if (!held_echo.empty()) std::fprintf(stderr, "%s\n", held_echo.c_str());
  held_echo.clear();
}

bool page_parses(const char* name, const char* page, std::size_t length) {
  // The page alone behind an instruction that ends it at once, on the same line: the
  // interpreter parses all of it, reports a syntax error with the page's own line number,
  // and runs nothing.
  std::string text = "exit 0;";
  text.append(page, length);
  RXSTRING program[2];
  MAKERXSTRING(program[0], text.data(), text.size());
  MAKERXSTRING(program[1], nullptr, 0);
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  SHORT return_code = 0;
  const APIRET started =
      RexxStart(0, nullptr, name, program, nullptr, RXCOMMAND, nullptr, &return_code, &result);
  if (program[1].strptr) RexxFreeMemory(program[1].strptr);
  if (result.strptr) RexxFreeMemory(result.strptr);
  return static_cast<LONG>(started) >= 0;
}

void register_page_output_exit() {
  static std::once_flag once;
  std::call_once(once, [] { RexxRegisterExitExe(kExitName, page_output_exit, nullptr); });
}

std::string page_line_numbers(const std::string& line, int prelude_lines) {
  // The two places the interpreter puts a line number: the source line it echoes
  // ("    78 +++ ...") and the error message ("..., line 78: ...").
  static const std::regex echoed(R"(^(\s*)(\d+)( \+\+\+ ))");
  static const std::regex message(R"((, line )(\d+)(:))");
  std::smatch m;
  if (std::regex_search(line, m, echoed)) {
    return m[1].str() + page_number(std::stol(m[2].str()), prelude_lines) + m[3].str() +
           m.suffix().str();
  }
  if (std::regex_search(line, m, message)) {
    return m.prefix().str() + m[1].str() + page_number(std::stol(m[2].str()), prelude_lines) +
           m[3].str() + m.suffix().str();
  }
  return line;
}

}  // namespace pmsfx
