/*
 * Passes the stream to wps_list_objects and hands its result back unchanged.
 */
#include "platform/wps/wps.h"
#include "startup/host_setup.h"

namespace pmsfx {

int list_objects(std::FILE* out) { return wps_list_objects(out); }

}  // namespace pmsfx
