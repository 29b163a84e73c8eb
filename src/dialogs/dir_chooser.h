// The directory chooser: a page's container, entry field and drive list working as one.
// The drive list shows the drives with free space, the container the subdirectories of the
// directory being browsed, and the entry field the destination that results (the browsed
// directory followed by default_path without its drive).
#pragma once

#include <string>

#include "payload/variables.h"
#include "platform/cp/cp.h"
#include "platform/pm/pm.h"

namespace pmsfx {

inline constexpr ULONG kFolderIconId = 3810;

// The directory being browsed and the drive list's drive numbers are the installation's
// (Installation::chooser).

// The chooser's own record fields, behind the container's RECORDCORE.
struct DirectoryRecord {
  RECORDCORE core;
  HPOINTER icon;
  PSZ name;
};

// inst_setdircontainer: keeps the handles, sets up the columns, fills the container from
// chooser_dir, lists the drives and selects the first one.
void chooser_set_up(HWND container, HWND entry_field, HWND drive_list);
void chooser_setup_columns(HWND container);
// Replaces the container's records with the subdirectories of chooser_dir ("." left out).
void chooser_fill(HWND container);
// Free megabytes of a drive (3 = C:), 0 when it cannot be queried.
unsigned long drive_free_megabytes(ULONG drive);
// Available units x sectors per unit x bytes per sector, in whole megabytes.
unsigned long free_megabytes(const FSALLOCATE& allocation);

// Where the drive list's free space comes from: DosQueryFSInfo at level FSIL_ALLOC unless a
// test puts a query of its own here (null restores it).
using FreeSpaceQuery = APIRET (*)(ULONG drive, FSALLOCATE& allocation);
void set_free_space_query(FreeSpaceQuery query);

// installer_hook's WM_CONTROL: LN_SELECT from the drive list and CN_ENTER from the container.
// True when the notification was the chooser's.
bool chooser_control(MPARAM mp1, MPARAM mp2);

// The destination for the browsed directory: chooser_dir, a backslash, then default_path
// from its fourth character on.
std::string chooser_destination();

// The handles kept by the last set-up (0 before).
HWND chooser_container();
HWND chooser_entry_field();
HWND chooser_drive_list();

}  // namespace pmsfx
