// What the boot drive's install log says is installed, for pages.
#include <string>

#include "payload/payload_reader.h"
#include "payload/variables.h"
#include "script/script_args.h"
#include "script/script_functions.h"
#include "uninstall/installed_sections.h"

namespace pmsfx::script {

// "destination|version" of the last installed section of this installer's product (exact
// name), or "" when it is not installed: "|" cannot occur in an OS/2 path.
APIRET APIENTRY inst_queryinstalled(PCSZ, ULONG argc, PRXSTRING, PCSZ, PRXSTRING result) {
  if (argc != 0) return kIncorrectCall;
  const std::vector<InstalledSection> sections =
      read_installed_sections(current_installation().install_log_path);
  const InstalledSection* section = last_installed_section(sections, payload_header.app_name);
  set_result(result, section ? section->destination + "|" + section->version : std::string());
  return 0;
}

}  // namespace pmsfx::script
