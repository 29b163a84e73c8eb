// OS/2 extended attributes, kept as the host's user extended attributes "user.os2.NAME" (the
// name in upper case, as OS/2 keeps it; the value as the caller's bytes, type word included).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/cp/cp_state.h"
#include "platform/cp/host_fs.h"

namespace pmsfx::cp {
namespace {

// Linux lets ordinary programs store attributes of their own under "user."; the rest keeps OS/2
// names apart from other programs' attributes.
constexpr const char* kPrefix = "user.os2.";

// Characters OS/2 refuses in an attribute name, besides control characters.
bool valid_ea_name(const char* name, size_t length) {
  if (length == 0) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The control character test also stops a zero byte, which strchr would otherwise match
    // against the terminator of its list.
    if (c < 0x20 || std::strchr("\\/:*?\"<>|,+=;[]", c)) return false;
  }
  return true;
}

// Reading and writing both build names here, so ".type" and ".TYPE" reach the same attribute,
// "user.os2..TYPE".
std::string host_name(const char* name, size_t length) {
  std::string n = kPrefix;
  for (size_t i = 0; i < length; ++i)
    n += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  return n;
}

bool unsupported(int e) { return e == ENOTSUP || e == EOPNOTSUPP; }

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays.
size_t aligned(size_t n) { return (n + 3) & ~size_t{3}; }

}  // namespace

APIRET query_eas(const Resolved& r, EAOP2& op) {
  if (!op.fpGEA2List || !op.fpFEA2List) return ERROR_INVALID_PARAMETER;
  const auto* in = reinterpret_cast<const unsigned char*>(op.fpGEA2List);
  ULONG in_size = op.fpGEA2List->cbList;
  auto* out = reinterpret_cast<unsigned char*>(op.fpFEA2List);
  ULONG out_size = op.fpFEA2List->cbList;
  // Both offsets start just past the list's own cbList field.
  size_t in_at = sizeof(ULONG), out_at = sizeof(ULONG);
  FEA2* last = nullptr;
  // An entry's fixed part must fit in the list before cbName is read; the next check does the same
  // for the name.
  while (in_at + offsetof(GEA2, szName) <= in_size) {
    const auto* gea = reinterpret_cast<const GEA2*>(in + in_at);
    if (in_at + offsetof(GEA2, szName) + gea->cbName > in_size) {
      op.oError = static_cast<ULONG>(in_at);
      return ERROR_EA_LIST_INCONSISTENT;
    }
    if (!valid_ea_name(gea->szName, gea->cbName)) {
      op.oError = static_cast<ULONG>(in_at);
      return ERROR_INVALID_EA_NAME;
    }
    std::string value;
    if (!host_get_xattr(r.host, host_name(gea->szName, gea->cbName).c_str(), value)) {
      // A host file system without attribute support reads as if the attribute were absent;
      // writing there reports an error instead.
      if (errno != ENODATA && !unsupported(errno)) return from_errno(errno);
      value.clear();  // not present: an entry with no value
    }
    // cbValue has 16 bits, so a longer value is cut to 65535 bytes rather than having its length
    // wrap.
    if (value.size() > 0xFFFF) value.resize(0xFFFF);
    size_t need = offsetof(FEA2, szName) + gea->cbName + 1 + value.size();
    if (out_at + need > out_size) return ERROR_BUFFER_OVERFLOW;
    auto* fea = reinterpret_cast<FEA2*>(out + out_at);
    fea->oNextEntryOffset = 0;
    fea->fEA = 0;
    fea->cbName = gea->cbName;
    fea->cbValue = static_cast<USHORT>(value.size());
    for (size_t i = 0; i < gea->cbName; ++i)
      fea->szName[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(gea->szName[i])));
    fea->szName[gea->cbName] = '\0';
    std::memcpy(fea->szName + gea->cbName + 1, value.data(), value.size());
    // The distance to the new entry is known only now, so the previous one is linked afterwards.
    // The final entry keeps 0, which ends the list.
    if (last)
      last->oNextEntryOffset = static_cast<ULONG>(reinterpret_cast<unsigned char*>(fea) -
                                                  reinterpret_cast<unsigned char*>(last));
    last = fea;
    size_t step = aligned(need);
    // Padding may not run past the buffer: with need 17 and 18 bytes left, the step of 20 is cut
    // to 18. Thus out_at stays within out_size and the subtraction above cannot wrap.
    out_at += std::min(step, static_cast<size_t>(out_size) - out_at);
    if (gea->oNextEntryOffset == 0) break;
    in_at += gea->oNextEntryOffset;
  }
  // Set on success alone; after an error cbList still holds the caller's buffer size.
  op.fpFEA2List->cbList = static_cast<ULONG>(out_at);
  return NO_ERROR;
}

APIRET write_eas(const Resolved& r, EAOP2& op) {
  if (!op.fpFEA2List) return ERROR_INVALID_PARAMETER;
  if (read_only(r.st)) return ERROR_ACCESS_DENIED;
  const auto* in = reinterpret_cast<const unsigned char*>(op.fpFEA2List);
  ULONG size = op.fpFEA2List->cbList;
  size_t at = sizeof(ULONG);
  // Entries are applied one by one, so when one fails, those before it have already taken effect;
  // oError gives the failing entry's offset.
  while (at + offsetof(FEA2, szName) <= size) {
    const auto* fea = reinterpret_cast<const FEA2*>(in + at);
    if (at + offsetof(FEA2, szName) + fea->cbName + 1 + fea->cbValue > size) {
      op.oError = static_cast<ULONG>(at);
      return ERROR_EA_LIST_INCONSISTENT;
    }
    if (!valid_ea_name(fea->szName, fea->cbName)) {
      op.oError = static_cast<ULONG>(at);
      return ERROR_INVALID_EA_NAME;
    }
    std::string name = host_name(fea->szName, fea->cbName);
    int done;
    // An empty value deletes the attribute, matching query_eas, which reports an absent attribute
    // as an entry with no value.
    if (fea->cbValue == 0) {
      done = host_remove_xattr(r.host, name.c_str());
      if (done != 0 && errno == ENODATA) done = 0;  // removing what is not there
    } else {
      done = host_set_xattr(r.host, name.c_str(),
                            std::string(fea->szName + fea->cbName + 1, fea->cbValue));
    }
    if (done != 0) {
      op.oError = static_cast<ULONG>(at);
      if (unsupported(errno)) return ERROR_EAS_NOT_SUPPORTED;
      return errno == E2BIG || errno == ENOSPC ? ERROR_EAS_DIDNT_FIT : from_errno(errno);
    }
    if (fea->oNextEntryOffset == 0) break;
    // The offset counts from the start of this entry, not of the list.
    at += fea->oNextEntryOffset;
  }
  return NO_ERROR;
}

}  // namespace pmsfx::cp
