// The rule that keeps an archive entry inside its destination and its log line one line.
#pragma once

#include <string>
#include <string_view>

namespace pmsfx {

// Why an entry name marks the archive as damaged, or empty when it does not: a ".."
// component (it would climb out of the destination), an empty component (a doubled, or a
// trailing separator; the name itself empty), or a control character other than TAB (the
// name goes into a log line). Both "\" and "/" separate components. A leading drive ("C:")
// and one separator right after it or at the start are the absolute forms and allowed.
std::string entry_name_damage(std::string_view name);

}  // namespace pmsfx
