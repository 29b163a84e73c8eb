// The directory chooser: set-up, the container's columns and records, the drive list and
// the two notifications that move the browsed directory.
#include "dialogs/dir_chooser.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "common/messages.h"
#include "payload/payload_reader.h"

namespace pmsfx {

namespace {

// The three controls are 0 until chooser_set_up stores them; show_destination and chooser_control
// test for that.
HWND container_window = 0;
HWND entry_window = 0;
HWND drive_window = 0;

// The names the records show, per container. The container frees its records when it is
// destroyed but knows nothing of these copies, so they are kept here, replaced with every fill.
std::map<HWND, std::deque<std::string>> record_names;

// The column descriptions hold the addresses of the titles, so these have static storage.
char icon_title[] = "Icon";
char name_title[] = "Name";

APIRET query_allocation(ULONG drive, FSALLOCATE& allocation) {
  return DosQueryFSInfo(drive, FSIL_ALLOC, &allocation, sizeof allocation);
}
// Reached through a pointer so that set_free_space_query can substitute the source of the numbers;
// a null query restores this one.
FreeSpaceQuery free_space_query = query_allocation;

USHORT window_id(HWND window) { return WinQueryWindowUShort(window, QWS_ID); }

void set_dir(const std::string& text) {
  std::snprintf(current_installation().chooser.dir, sizeof current_installation().chooser.dir, "%s",
                text.c_str());
}

bool ends_with_backslash(const char* text) {
  const std::size_t n = std::strlen(text);
  return n > 0 && text[n - 1] == '\\';
}

// The directories matching pattern other than ".", one find call per entry.
template <class Visit>
void for_each_directory(const std::string& pattern, Visit visit) {
  HDIR handle = HDIR_CREATE;
  FILEFINDBUF3 entry;
  ULONG count = 1;
  // MUST_HAVE_DIRECTORY keeps plain files out; FILE_DIRECTORY alone would only add directories to
  // them.
  APIRET rc = DosFindFirst(pattern.c_str(), &handle, MUST_HAVE_DIRECTORY | FILE_DIRECTORY, &entry,
                           sizeof entry, &count, FIL_STANDARD);
  while (rc == NO_ERROR && count == 1) {
    // ".." goes to the visitor, since directory_entered uses that record to move up. A visitor
    // ends the walk early by returning false.
    if (std::strcmp(entry.achName, ".") != 0 && !visit(entry.achName)) break;
    // The call overwrites count with the number of entries found, so the request is set again each
    // time.
    count = 1;
    rc = DosFindNext(handle, &entry, sizeof entry, &count);
  }
  if (rc == NO_ERROR) DosFindClose(handle);
}

// Removes every record and the names they showed.
void clear_records(HWND container) {
  // A count of 0 removes all records, and CMA_FREE releases their memory. The names go afterwards
  // because the records point into them.
  WinSendMsg(container, CM_REMOVERECORD, nullptr, MPFROM2SHORT(0, CMA_FREE | CMA_INVALIDATE));
  record_names.erase(container);
}

void show_destination() {
  if (entry_window) WinSetWindowText(entry_window, chooser_destination().c_str());
}

void drive_selected() {
  const SHORT item = static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(drive_window, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
  // No selection comes back as LIT_NONE, which is negative. The upper bound keeps the index within
  // the drives stored by chooser_set_up.
  if (item < 0 || item >= current_installation().chooser.drive_count) return;
  // Drive numbers count from A: as 1, so 3 + 64 = 67 gives 'C' and the root "C:\".
  const char root[] = {static_cast<char>(current_installation().chooser.drive_numbers[item] + 64),
                       ':', '\\', '\0'};
  set_dir(root);
  chooser_fill(container_window);
  show_destination();
}

// Moves the browsed directory up or down by one level, then refreshes the list and the entry
// field. The record and its name die in chooser_fill, so the new path is complete before that
// call.
void directory_entered(const DirectoryRecord* record) {
  if (!record || !record->name) return;
  std::string dir = current_installation().chooser.dir;
  if (std::strcmp(record->name, "..") == 0) {
    // Cuts the last component: "C:\OS2\MDOS" becomes "C:\OS2". From "C:\OS2" the cut leaves "C:",
    // which gets its backslash back because a bare drive means that drive's current directory, not
    // its root.
    const std::size_t cut = dir.find_last_of('\\');
    if (cut != std::string::npos && cut > 0) dir.resize(cut);
    if (dir.size() == 2 && dir[1] == ':') dir += '\\';
  } else {
    if (!ends_with_backslash(dir.c_str())) dir += '\\';
    dir += record->name;
  }
  set_dir(dir);
  chooser_fill(container_window);
  show_destination();
}

}  // namespace

void set_free_space_query(FreeSpaceQuery query) {
  free_space_query = query ? query : query_allocation;
}

HWND chooser_container() { return container_window; }
HWND chooser_entry_field() { return entry_window; }
HWND chooser_drive_list() { return drive_window; }

// Multiplied as doubles because the byte count can pass 32 bits: 2000000 units of 8 sectors of 512
// bytes are 8192000000 bytes, 7812.5 megabytes, returned as 7812.
unsigned long free_megabytes(const FSALLOCATE& a) {
  return static_cast<unsigned long>(static_cast<double>(a.cUnitAvail) *
                                    static_cast<double>(a.cSectorUnit) *
                                    static_cast<double>(a.cbSector) / 1048576.0);
}

// A result of 0 means either a failed query or less than one whole megabyte free; chooser_set_up
// leaves out the drive in both cases.
unsigned long drive_free_megabytes(ULONG drive) {
  FSALLOCATE allocation{};
  // A drive without a medium must not bring up the system's error window.
  DosError(FERR_DISABLEHARDERR);
  const APIRET rc = free_space_query(drive, allocation);
  DosError(FERR_ENABLEHARDERR);
  return rc == NO_ERROR ? free_megabytes(allocation) : 0;
}

void chooser_setup_columns(HWND container) {
  auto* first = static_cast<PFIELDINFO>(
      PVOIDFROMMR(WinSendMsg(container, CM_ALLOCDETAILFIELDINFO, MPFROMLONG(2), nullptr)));
  if (!first || !first->pNextFieldInfo) {
    info_box("Error creating Directory container!");
    return;
  }
  PFIELDINFO icon = first;
  icon->flData = CFA_BITMAPORICON | CFA_CENTER | CFA_SEPARATOR | CFA_HORZSEPARATOR;
  icon->flTitle = CFA_FITITLEREADONLY;
  icon->pTitleData = icon_title;
  // The container finds each cell by its offset in the record, so DirectoryRecord's layout and
  // these columns belong together. A CFA_STRING column expects a pointer to the text at that
  // offset.
  icon->offStruct = offsetof(DirectoryRecord, icon);
  PFIELDINFO name = first->pNextFieldInfo;
  name->flData = CFA_STRING | CFA_LEFT | CFA_HORZSEPARATOR;
  name->flTitle = CFA_FITITLEREADONLY;
  name->pTitleData = name_title;
  name->offStruct = offsetof(DirectoryRecord, name);

  FIELDINFOINSERT insert{};
  insert.cb = sizeof insert;
  // The order member takes either a column to insert after or, as here, a constant cast to a
  // pointer.
  insert.pFieldInfoOrder = reinterpret_cast<PFIELDINFO>(CMA_FIRST);
  insert.fInvalidateFieldInfo = TRUE;
  insert.cFieldInfoInsert = 2;
  WinSendMsg(container, CM_INSERTDETAILFIELDINFO, MPFROMP(first), MPFROMP(&insert));

  CNRINFO info{};
  info.cb = sizeof info;
  info.flWindowAttr = CV_DETAIL | CV_MINI;
  info.slBitmapOrIcon = SIZEL{15, 15};
  // The flags name the two attributes to take from info; the container's other settings stay as
  // they are.
  WinSendMsg(container, CM_SETCNRINFO, MPFROMP(&info),
             MPFROMLONG(CMA_FLWINDOWATTR | CMA_SLBITMAPORICON));
}

void chooser_fill(HWND container) {
  // "C:\" gives "C:\*" and "C:\OS2" gives "C:\OS2\*".
  const std::string pattern =
      std::string(current_installation().chooser.dir) +
      (ends_with_backslash(current_installation().chooser.dir) ? "*" : "\\*");
  clear_records(container);

  // Counted first, so that the whole listing is allocated and inserted at once.
  ULONG count = 0;
  for_each_directory(pattern, [&](const char*) {
    ++count;
    return true;
  });
  if (count == 0) return;
  // The container allocates its own RECORDCORE plus this many bytes, which hold the fields
  // DirectoryRecord adds after it.
  const ULONG extra = sizeof(DirectoryRecord) - sizeof(RECORDCORE);
  auto* first = static_cast<PRECORDCORE>(
      PVOIDFROMMR(WinSendMsg(container, CM_ALLOCRECORD, MPFROMLONG(extra), MPFROMLONG(count))));
  if (!first) {
    info_box("Error populating directory");
    return;
  }
  const HPOINTER folder = WinLoadPointer(HWND_DESKTOP, NULLHANDLE, kFolderIconId);
  PRECORDCORE record = first;
  ULONG filled = 0;
  for_each_directory(pattern, [&](const char* name) {
    // A directory created since the count has no record left, so the walk stops there.
    if (!record) return false;
    auto* dir = reinterpret_cast<DirectoryRecord*>(record);
    // A deque does not move its elements when it grows at the end, so pointers handed to earlier
    // records stay valid while later names are added.
    dir->name = record_names[container].emplace_back(name).data();
    dir->icon = folder;
    record->hptrIcon = folder;
    record->pszIcon = record->pszName = record->pszText = dir->name;
    ++filled;
    record = record->preccNextRecord;
    return true;
  });
  // Records the second pass found no directory for (one was removed meanwhile) are not shown.
  std::vector<PRECORDCORE> unused;
  // With 5 counted and 3 filled, this collects the last 2 records of the chain. Stopping at count
  // keeps the walk within what was allocated.
  for (PRECORDCORE r = record; r && filled + unused.size() < count; r = r->preccNextRecord)
    unused.push_back(r);
  if (!unused.empty()) {
    // The chain is cut after the last filled record before the rest is freed, so that the
    // insertion cannot follow a link into freed memory.
    if (filled > 0) {
      PRECORDCORE last = first;
      for (ULONG i = 1; i < filled; ++i) last = last->preccNextRecord;
      last->preccNextRecord = nullptr;
    }
    WinSendMsg(container, CM_FREERECORD, MPFROMP(unused.data()), MPFROMSHORT(unused.size()));
  }
  // Every record has been freed by now, so first must not be used.
  if (filled == 0) return;
  RECORDINSERT insert{};
  insert.cb = sizeof insert;
  insert.pRecordOrder = reinterpret_cast<PRECORDCORE>(CMA_END);
  insert.pRecordParent = nullptr;
  insert.fInvalidateRecord = TRUE;
  insert.zOrder = CMA_TOP;
  insert.cRecordsInsert = filled;
  WinSendMsg(container, CM_INSERTRECORD, MPFROMP(first), MPFROMP(&insert));
}

void chooser_set_up(HWND container, HWND entry_field, HWND drive_list) {
  container_window = container;
  entry_window = entry_field;
  drive_window = drive_list;
  chooser_setup_columns(container);
  chooser_fill(container);
  // Reset before the loop so that a second set-up starts its drive table afresh.
  current_installation().chooser.drive_count = 0;
  for (ULONG drive = 3; drive <= 26; ++drive) {
    const unsigned long megabytes = drive_free_megabytes(drive);
    if (megabytes == 0) continue;
    // Stored in step with the item appended to the list below, so drive_selected can use the
    // item's index here. Drives 3 to 26 are at most 24, the table's size.
    current_installation().chooser.drive_numbers[current_installation().chooser.drive_count++] =
        static_cast<int>(drive);
    char text[64];
    std::snprintf(text, sizeof text, "Drive %c: %lu megabytes free.", static_cast<char>(drive + 64),
                  megabytes);
    WinSendMsg(drive_list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text));
  }
  // Raises LN_SELECT: the container and the entry field follow the first drive.
  WinSendMsg(drive_list, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
}

// Returns true when the notification was one of the chooser's two, false to leave it to the
// caller. The window id is checked with the code because codes are only meaningful per control.
bool chooser_control(MPARAM mp1, MPARAM mp2) {
  const USHORT id = SHORT1FROMMP(mp1);
  const USHORT code = SHORT2FROMMP(mp1);
  if (code == LN_SELECT && drive_window && id == window_id(drive_window)) {
    drive_selected();
    return true;
  }
  if (code == CN_ENTER && container_window && id == window_id(container_window)) {
    const auto* notice = static_cast<const NOTIFYRECORDENTER*>(PVOIDFROMMP(mp2));
    if (notice) directory_entered(reinterpret_cast<const DirectoryRecord*>(notice->pRecord));
    return true;
  }
  return false;
}

// Joins the browsed directory and the default path without its drive and root: "D:\TOOLS" and
// "C:\APPS" give "D:\TOOLS\APPS". A default path of three characters or fewer adds nothing,
// leaving "D:\TOOLS\".
std::string chooser_destination() {
  std::string text = current_installation().chooser.dir;
  if (!ends_with_backslash(text.c_str())) text += '\\';
  const std::string& path = payload_header.default_path;
  if (path.size() > 3) text += path.substr(3);
  return text;
}

}  // namespace pmsfx
