// What an OS/2 error number means, in words a user acts on, and the line that tells the
// user which file an operation failed on when the installer's own box cannot say.
#pragma once

#include "platform/cp/cp.h"

namespace pmsfx {

// "the disk is full", "the disk is write-protected (read-only)", "the drive is not ready",
// ...; null for numbers without words of their own.
const char* os2_error_text(APIRET rc);

// The OS/2 error for a host errno, as the file functions return it.
APIRET os2_error_of_errno(int host_errno);

// Writes "pmsfx-stub: EVENT: FILE: REASON (OS/2 error N)" to stderr as one line, FILE the
// fully qualified OS/2 name of file where it resolves. For boxes whose text must stay as
// it is (" Write error "): the same event, with what the box cannot say.
void report_file_failure(const char* event, const char* file, APIRET rc);

}  // namespace pmsfx
