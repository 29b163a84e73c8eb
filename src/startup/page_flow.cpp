#include "startup/startup.h"

namespace pmsfx {

// Nothing to show yet: the toolkit, the script host and the first page come here.
int run_page_flow() { return 0; }

}  // namespace pmsfx
