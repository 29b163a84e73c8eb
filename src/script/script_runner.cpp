#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/messages.h"
#include "install/installer_engine.h"
#include "install/run_state.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "script/page_buttons.h"
#include "script/page_diagnostics.h"
#include "script/page_sandbox.h"
#include "script/script_host.h"

namespace pmsfx {
namespace {

PageLoader page_loader = &extract_to_memory;
// Whether the loader's file was in package 0; null when the loader cannot tell.
PageFound page_found = &last_extraction_found;

// The heap copy of text that the loader appends to; null when there is no memory.
char* heap_text(const std::string& text) {
  char* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace

void set_page_loader(PageLoader loader, PageFound found) {
  page_loader = loader ? loader : &extract_to_memory;
  page_found = loader ? found : &last_extraction_found;
}

int run_page(const char* name) {
  if (strcasecmp(name, "exit") == 0) {
    deregister_script_functions();
    WinSendMsg(current_installation().install_window, WM_QUIT, nullptr, nullptr);
    fatal_exit(0);
  }
  clear_page_buttons();
  const std::string previous = current_page();
  set_current_page(name);
  // A page never runs with the host in reach.
  if (std::string cause; !confine_pages(cause)) {
    note_page_failed();
    std::fprintf(stderr, "pmsfx: page %s not run: %s\n", name, cause.c_str());
    return 0;
  }

  std::string argument_text =
      std::to_string(static_cast<unsigned long>(current_installation().install_window.load()));
  RXSTRING argument;
  MAKERXSTRING(argument, argument_text.data(), argument_text.size());

  std::string prelude = build_prelude();
  char* script = heap_text(prelude);
  if (script == nullptr) return 0;
  std::uint32_t length = static_cast<std::uint32_t>(prelude.size() + 2);
  script = page_loader(name, script, &length);
  if (page_found && !page_found()) {
    note_page_failed();
    report_page_problem("package 0 holds no such page (the page before it: " +
                        (previous.empty() ? std::string("none") : previous) + ")");
  }

  // A page that does not parse runs no line, prelude included; the check reports the error
  // with the page's own line numbers.
  const std::size_t page_length = length - 2 - std::min<std::size_t>(prelude.size(), length - 2);
  if (!page_parses(name, script + (length - 2 - page_length), page_length)) {
    note_page_failed();
    std::free(script);
    DosDelete(name);
    return 0;
  }

  RXSTRING program[2];
  MAKERXSTRING(program[0], script, length - 2);
  MAKERXSTRING(program[1], nullptr, 0);  // receives the tokenised image
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  SHORT return_code = 0;
  // The page's exits, and one more for the interpreter's error and trace lines, which counts
  // them from the page's first line (programs a page starts keep their own exits).
  register_page_output_exit();
  std::vector<RXSYSEXIT> exits;
  for (PRXSYSEXIT exit = page_exits(); exit && exit->sysexit_code != RXENDLST; ++exit)
    exits.push_back(*exit);
  exits.push_back({const_cast<char*>(page_output_exit_name()), RXSIO});
  exits.push_back({nullptr, RXENDLST});
  const APIRET started = RexxStart(1, &argument, name, program, nullptr, RXCOMMAND, exits.data(),
                                   &return_code, &result);
  flush_page_output();
  if (static_cast<LONG>(started) < 0) note_page_failed();
  if (program[1].strptr) RexxFreeMemory(program[1].strptr);
  if (result.strptr) RexxFreeMemory(result.strptr);

  std::free(script);
  DosDelete(name);  // a copy extracted for this page, if any
  return return_code;
}

}  // namespace pmsfx
