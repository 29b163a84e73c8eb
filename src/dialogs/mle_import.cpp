// The chunked import of a file into a multi-line edit control, shared by the text viewer
// and inst_mleview.
#include <cstdio>

#include "dialogs/text_viewer.h"
#include "platform/cp/cp.h"

namespace pmsfx {

bool import_file_into_mle(HWND mle, const char* path, BYTE (&buffer)[kImportChunk]) {
  std::FILE* file = cp_fopen(path, "rb");
  if (!file) return false;
  WinSendMsg(mle, MLM_SETIMPORTEXPORT, MPFROMP(buffer), MPFROMLONG(kImportChunk));
  // The control moves the insertion point past each piece, so the pieces follow each other.
  IPT insertion = -1;
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, kImportChunk, file);
    if (n == 0) break;
    WinSendMsg(mle, MLM_IMPORT, MPFROMP(&insertion), MPFROMLONG(n));
  }
  std::fclose(file);
  return true;
}

}  // namespace pmsfx
