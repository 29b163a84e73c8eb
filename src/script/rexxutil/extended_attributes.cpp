// SysGetEA and SysPutEA: a file's extended attributes through DosQueryPathInfo and
// DosSetPathInfo, values as raw bytes (their EAT_ type word included, as on OS/2).
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp/cp.h"
#include "script/rexxutil/rexxutil_args.h"
#include "script/rexxutil/rexxutil_functions.h"

namespace pmsfx::rexxutil {
namespace {

constexpr size_t kLongestValue = 0xFFFF;

}  // namespace

// SysGetEA(file, name, variable) -> 0 with the value (empty when the file has none) in the
// variable, or the Control Program's return code.
PMSFX_REXXUTIL_HANDLER(SysGetEA) {
  if (!arguments_ok(argc, argv, 3, 3)) return kIncorrectCall;
  std::string file = script_text(argv[0]), name = script_text(argv[1]);
  if (name.empty() || name.size() > 255) return rc_result(result, ERROR_INVALID_EA_NAME);
  std::vector<unsigned char> gea(sizeof(ULONG) + offsetof(GEA2, szName) + name.size() + 1);
  auto* geas = reinterpret_cast<GEA2LIST*>(gea.data());
  geas->cbList = static_cast<ULONG>(gea.size());
  geas->list[0].oNextEntryOffset = 0;
  geas->list[0].cbName = static_cast<BYTE>(name.size());
  std::memcpy(geas->list[0].szName, name.c_str(), name.size() + 1);
  std::vector<unsigned char> fea(sizeof(ULONG) + offsetof(FEA2, szName) + name.size() + 1 +
                                 kLongestValue + 4);
  auto* feas = reinterpret_cast<FEA2LIST*>(fea.data());
  feas->cbList = static_cast<ULONG>(fea.size());
  EAOP2 op{geas, feas, 0};
  APIRET rc = DosQueryPathInfo(file.c_str(), FIL_QUERYEASFROMLIST, &op, sizeof op);
  if (rc != NO_ERROR) return rc_result(result, rc);
  const FEA2& got = feas->list[0];
  std::string value(got.szName + got.cbName + 1, got.cbValue);
  if (!set_variable(upper(script_text(argv[2])), value)) return kIncorrectCall;
  return rc_result(result, 0);
}

// SysPutEA(file, name, value) -> 0, or the Control Program's return code. An empty value
// removes the attribute.
PMSFX_REXXUTIL_HANDLER(SysPutEA) {
  if (!arguments_ok(argc, argv, 3, 3)) return kIncorrectCall;
  std::string file = script_text(argv[0]), name = script_text(argv[1]);
  std::string value = script_text(argv[2]);
  if (name.empty() || name.size() > 255) return rc_result(result, ERROR_INVALID_EA_NAME);
  if (value.size() > kLongestValue) return rc_result(result, ERROR_EAS_DIDNT_FIT);
  std::vector<unsigned char> fea(sizeof(ULONG) + offsetof(FEA2, szName) + name.size() + 1 +
                                 value.size());
  auto* feas = reinterpret_cast<FEA2LIST*>(fea.data());
  feas->cbList = static_cast<ULONG>(fea.size());
  FEA2& put = feas->list[0];
  put.oNextEntryOffset = 0;
  put.fEA = 0;
  put.cbName = static_cast<BYTE>(name.size());
  put.cbValue = static_cast<USHORT>(value.size());
  std::memcpy(put.szName, name.c_str(), name.size() + 1);
  std::memcpy(put.szName + name.size() + 1, value.data(), value.size());
  EAOP2 op{nullptr, feas, 0};
  return rc_result(result, DosSetPathInfo(file.c_str(), FIL_QUERYEASIZE, &op, sizeof op, 0));
}

}  // namespace pmsfx::rexxutil
