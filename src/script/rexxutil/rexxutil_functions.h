// The handlers of RexxUtil, each under its OS/2 name and the upper-case name pages call.
#pragma once

#include "script/rexx.h"

namespace pmsfx::rexxutil {

// clang-format off
#define PMSFX_REXXUTIL_FUNCTIONS(X) \
  X(SysLoadFuncs, "SYSLOADFUNCS") \
  X(SysDropFuncs, "SYSDROPFUNCS") \
  X(SysFileTree, "SYSFILETREE") \
  X(SysFileDelete, "SYSFILEDELETE") \
  X(SysMkDir, "SYSMKDIR") \
  X(SysRmDir, "SYSRMDIR") \
  X(SysFileSearch, "SYSFILESEARCH") \
  X(SysSearchPath, "SYSSEARCHPATH") \
  X(SysTempFileName, "SYSTEMPFILENAME") \
  X(SysDriveMap, "SYSDRIVEMAP") \
  X(SysDriveInfo, "SYSDRIVEINFO") \
  X(SysBootDrive, "SYSBOOTDRIVE") \
  X(SysOS2Ver, "SYSOS2VER") \
  X(SysSleep, "SYSSLEEP") \
  X(SysIni, "SYSINI") \
  X(SysGetEA, "SYSGETEA") \
  X(SysPutEA, "SYSPUTEA") \
  X(SysCreateObject, "SYSCREATEOBJECT") \
  X(SysDestroyObject, "SYSDESTROYOBJECT") \
  X(SysSetObjectData, "SYSSETOBJECTDATA") \
  X(SysOpenObject, "SYSOPENOBJECT") \
  X(SysCreateShadow, "SYSCREATESHADOW") \
  X(SysQueryClassList, "SYSQUERYCLASSLIST") \
  X(SysRegisterObjectClass, "SYSREGISTEROBJECTCLASS") \
  X(SysDeregisterObjectClass, "SYSDEREGISTEROBJECTCLASS") \
  X(SysCls, "SYSCLS") \
  X(SysCurPos, "SYSCURPOS") \
  X(SysGetKey, "SYSGETKEY")
// clang-format on

#define PMSFX_REXXUTIL_DECLARE(name, upper_name) \
  APIRET APIENTRY name(PCSZ, ULONG, PRXSTRING, PCSZ, PRXSTRING);
// Expands the list into one declaration per row, with the same signature PMSFX_REXXUTIL_HANDLER
// gives a definition. Only the first column is used here; the upper-case name is dropped. A row
// without a matching definition still compiles at this point and fails at link time, once
// something refers to the handler. PMSFX_REXXUTIL_FUNCTIONS stays defined afterwards, so an
// includer can expand it again with its own X, for instance to pair "SYSINI" with SysIni.
PMSFX_REXXUTIL_FUNCTIONS(PMSFX_REXXUTIL_DECLARE)
#undef PMSFX_REXXUTIL_DECLARE

}  // namespace pmsfx::rexxutil
