// The "Packages to Install" dialog (template 305): the names of packages 1 to
// package_count - 1 in a multiple-selection list; OK (or the system menu's Close) records
// the highlighted items in package_selected, Cancel keeps the earlier choice.
#pragma once

#include "platform/pm/pm.h"

namespace pmsfx {

inline constexpr USHORT kPackageDialogId = 305;
inline constexpr USHORT kPackageListId = 306;
inline constexpr USHORT kPackageSelectAllId = 308;
inline constexpr USHORT kPackageDeselectAllId = 309;
inline constexpr USHORT kPackageOkId = 313;
inline constexpr USHORT kPackageCancelId = 314;

MRESULT EXPENTRY package_dialog_proc(HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2);

// inst_packages: with package_count 2 or less selects package 1 and shows nothing; otherwise
// runs the dialog modally over the desktop. Then "No packages selected for installation!"
// when nothing is selected.
void choose_packages();

}  // namespace pmsfx
