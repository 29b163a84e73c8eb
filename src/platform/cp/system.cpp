// System values, drive allocation, hard-error setting, memory blocks and sleep.
#include <sys/statvfs.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <unordered_set>

#include "platform/cp/cp_state.h"

using namespace pmsfx::cp;

namespace {

// Serves Control Program calls from the host: system values, drive sizes, the hard-error setting,
// zeroed memory and sleeping. Drive and error settings live in the shared state and are touched
// under state_mutex(), while allocated blocks are tracked in an address set with a mutex of its
// own. A block has to be registered by DosAllocMem before DosFreeMem will release it. An index
// without a case here reads as 0 instead of failing the query.
ULONG sys_value(ULONG index) {
  switch (index) {
    case QSV_MAX_PATH_LENGTH:
      return CCHMAXPATH;
    case 2:
    case 3:
    case 4:
      return 16;  // text, PM and DOS session limits
    case QSV_BOOT_DRIVE:
      // Drives count from 1, so a boot letter of 'C' gives 3.
      return static_cast<ULONG>(state().boot - 'A' + 1);
    case 10:
      return 4096;  // page size
    case QSV_VERSION_MAJOR:
      return 20;
    case QSV_VERSION_MINOR:
      return 40;  // OS/2 Warp 4
    case QSV_MS_COUNT: {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch());
      // ULONG is the host's long and may be 64 bits wide; the mask keeps the low 32 bits, so the
      // count wraps after about 49.7 days.
      return static_cast<ULONG>(ms.count()) & 0xFFFFFFFFul;
    }
    case 15:
      return static_cast<ULONG>(std::time(nullptr)) & 0xFFFFFFFFul;  // time, low word
    case 23:
      return CCHMAXPATHCOMP - 1;  // component length
    case 26:
      return std::thread::hardware_concurrency();  // processors
    default:
      return 0;
  }
}

std::mutex memory_mutex;
// The set is built on first use; callers hold memory_mutex while they touch it.
std::unordered_set<void*>& blocks() {
  static std::unordered_set<void*> b;
  return b;
}

}  // namespace

APIRET APIENTRY DosQuerySysInfo(ULONG iStart, ULONG iLast, PVOID pBuf, ULONG cbBuf) {
  if (!pBuf || iStart < 1 || iStart > iLast || iLast > QSV_MAX) return ERROR_INVALID_PARAMETER;
  // Both ends of the range count: 5 to 7 needs room for three ULONGs, written to out[0] to out[2].
  if (cbBuf < (iLast - iStart + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
  std::lock_guard lock(state_mutex());
  auto* out = static_cast<ULONG*>(pBuf);
  for (ULONG i = iStart; i <= iLast; ++i) out[i - iStart] = sys_value(i);
  return NO_ERROR;
}

APIRET APIENTRY DosQueryFSInfo(ULONG disknum, ULONG infolevel, PVOID pBuf, ULONG cbBuf) {
  if (infolevel != FSIL_ALLOC) return ERROR_INVALID_LEVEL;
  if (!pBuf) return ERROR_INVALID_PARAMETER;
  if (cbBuf < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
  std::string root;
  {
    // The root is copied under the lock, so the statvfs call, which may be slow, runs without
    // holding it.
    std::lock_guard lock(state_mutex());
    char letter = disknum == 0 ? state().current : static_cast<char>('A' + disknum - 1);
    // The test for more than 26 must come first, because it keeps a bad letter from indexing the
    // drive table.
    if (disknum > 26 || !state().drives[letter - 'A'].mapped) return ERROR_INVALID_DRIVE;
    root = state().drives[letter - 'A'].root;
  }
  struct statvfs v;
  if (::statvfs(root.c_str(), &v) != 0) return ERROR_NOT_READY;
  // 512-byte sectors; units grow until every count fits in 32 bits, as a real drive reports.
  unsigned long long unit_bytes = v.f_frsize ? v.f_frsize : v.f_bsize;
  unsigned long long units = v.f_blocks, avail = v.f_bavail;
  unsigned long long sectors = unit_bytes >= 512 ? unit_bytes / 512 : 1;
  // Halving the units while doubling their size keeps the total: 6442450944 units of 8 sectors
  // become 3221225472 units of 16. An odd count loses its last unit.
  while (units > 0xFFFFFFFFull) {
    units /= 2, avail /= 2, sectors *= 2;
  }
  FSALLOCATE a{};
  a.idFileSystem = 0;
  a.cSectorUnit = static_cast<ULONG>(sectors);
  a.cUnit = static_cast<ULONG>(units);
  a.cUnitAvail = static_cast<ULONG>(avail);
  a.cbSector = 512;
  *static_cast<FSALLOCATE*>(pBuf) = a;
  return NO_ERROR;
}

APIRET APIENTRY DosError(ULONG error) {
  if (error & ~ULONG{FERR_ENABLEHARDERR | FERR_DISABLEEXCEPTION}) return ERROR_INVALID_PARAMETER;
  std::lock_guard lock(state_mutex());
  state().hard_errors = error;
  return NO_ERROR;
}

APIRET APIENTRY DosAllocMem(PPVOID ppb, ULONG cb, ULONG flag) {
  if (!ppb || cb == 0 || !(flag & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) ||
      (flag & ~ULONG{fALLOC | PAG_GUARD}))
    return ERROR_INVALID_PARAMETER;
  void* p = std::calloc(1, cb);
  if (!p) return ERROR_NOT_ENOUGH_MEMORY;
  std::lock_guard lock(memory_mutex);
  blocks().insert(p);
  *ppb = p;
  return NO_ERROR;
}

APIRET APIENTRY DosFreeMem(PVOID pb) {
  {
    std::lock_guard lock(memory_mutex);
    // The address leaves the set before the memory is freed. In the other order, another thread
    // could be given the same address and have its new entry erased here.
    if (!blocks().erase(pb)) return ERROR_INVALID_ADDRESS;
  }
  std::free(pb);
  return NO_ERROR;
}

APIRET APIENTRY DosSleep(ULONG msec) {
  if (msec == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(msec));
  return NO_ERROR;
}
