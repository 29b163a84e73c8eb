#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/extraction.h"
#include "common/messages.h"
#include "install/run_state.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"
#include "script/page_buttons.h"
#include "script/page_sandbox.h"
#include "script/script_host.h"

namespace pmsfx {
namespace {

PageLoader page_loader = &extract_to_memory;

// The heap copy of text that the loader appends to; null when there is no memory.
char* heap_text(const std::string& text) {
  char* block = static_cast<char*>(std::malloc(text.size() + 1));
  if (block) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

}  // namespace

void set_page_loader(PageLoader loader) { page_loader = loader ? loader : &extract_to_memory; }

int run_page(const char* name) {
  if (strcasecmp(name, "exit") == 0) {
    deregister_script_functions();
    WinSendMsg(install_window, WM_QUIT, nullptr, nullptr);
    fatal_exit(0);
  }
  clear_page_buttons();
  // A page never runs with the host in reach.
  if (std::string cause; !confine_pages(cause)) {
    std::fprintf(stderr, "pmsfx: page %s not run: %s\n", name, cause.c_str());
    return 0;
  }

  std::string argument_text = std::to_string(static_cast<unsigned long>(install_window.load()));
  RXSTRING argument;
  MAKERXSTRING(argument, argument_text.data(), argument_text.size());

  std::string prelude = build_prelude();
  char* script = heap_text(prelude);
  if (script == nullptr) return 0;
  std::uint32_t length = static_cast<std::uint32_t>(prelude.size() + 2);
  script = page_loader(name, script, &length);

  RXSTRING program[2];
  MAKERXSTRING(program[0], script, length - 2);
  MAKERXSTRING(program[1], nullptr, 0);  // receives the tokenised image
  RXSTRING result;
  MAKERXSTRING(result, nullptr, 0);
  SHORT return_code = 0;
  RexxStart(1, &argument, name, program, nullptr, RXCOMMAND, page_exits(), &return_code, &result);
  if (program[1].strptr) RexxFreeMemory(program[1].strptr);
  if (result.strptr) RexxFreeMemory(result.strptr);

  std::free(script);
  DosDelete(name);  // a copy extracted for this page, if any
  return return_code;
}

}  // namespace pmsfx
