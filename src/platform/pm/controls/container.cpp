// Container "#37": records and detail columns allocated by the container itself
// (CM_ALLOCRECORD with the caller's extra bytes after each RECORDCORE, CM_ALLOCDETAILFIELDINFO),
// inserted, queried, emphasised and removed by message; the views' settings in a CNRINFO.
// Selection and the cursor are record emphasis (CRA_SELECTED, CRA_CURSORED); changing them
// sends CN_EMPHASIS, and Enter or a double click sends CN_ENTER with the record (null on
// empty space). Everything still allocated is freed with the window.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pm/controls/container_state.h"
#include "platform/pm/controls/control_common.h"
#include "platform/pm/controls/controls.h"
#include "platform/pm/core/bitmaps.h"
#include "platform/pm/gpi/fonts.h"
#include "platform/pm/gpi/painter.h"
#include "platform/pm/gpi/parts.h"

namespace pmsfx::controls {
namespace {

// Stores a container's records and columns at two levels: maps of everything allocated, each entry
// flagged as inserted or not, and ordered vectors of what is inserted. Messages reach
// container_proc, which unpacks them for the helpers; an item is allocated, inserted, removed and
// then freed, and the helpers use the flag to refuse inserting twice or freeing what is still
// inserted. Emphasis is kept in the records themselves, where queries and painting read it.
// Painting, scrolling and hit testing share the row and title height functions at the end, so a
// click finds the row that was drawn there.
constexpr std::uintptr_t kOrderFirst = CMA_FIRST;
// Both order codes travel in a field typed as a pointer, so they are compared as integers before
// the value is looked up as a real record or column.
constexpr std::uintptr_t kOrderEnd = CMA_END;

bool single_selection(HWND hwnd) {
  return !(class_style(hwnd) & (CCS_MULTIPLESEL | CCS_EXTENDSEL));
}

// Repaints only if the caller asked for it with CMA_INVALIDATE; otherwise the old picture stays
// until something else invalidates the window.
void refresh(HWND hwnd, ULONG flags) {
  if (flags & CMA_INVALIDATE) invalidate(hwnd);
}

// Compares pointer values and never follows them, so it can vet a pointer from a caller even if
// that memory has been freed. Returns -1 when the record is not inserted.
LONG index_of(const ContainerState& state, PRECORDCORE record) {
  auto it = std::find(state.records.begin(), state.records.end(), record);
  return it == state.records.end() ? -1 : static_cast<LONG>(it - state.records.begin());
}

PRECORDCORE alloc_records(HWND hwnd, ContainerState& state, ULONG extra, ULONG count) {
  if (count == 0) return nullptr;
  size_t core =
      (class_style(hwnd) & CCS_MINIRECORDCORE) ? sizeof(MINIRECORDCORE) : sizeof(RECORDCORE);
  // Room for a full RECORDCORE always, so code that treats every record as one stays inside.
  size_t size = std::max(core, sizeof(RECORDCORE)) + extra;
  PRECORDCORE first = nullptr, previous = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto* record = static_cast<PRECORDCORE>(std::calloc(1, size));
    // Zeroed memory gives a new record no emphasis, null texts and a null link. If memory runs out
    // part way, the caller gets the shorter chain made so far, or null if the first allocation
    // failed.
    if (!record) break;
    // cb reports the size of the structure the container's style promises, which can be smaller
    // than the memory behind it; record_size holds the full size.
    record->cb = static_cast<ULONG>(core);
    // False means allocated but not inserted, the state that insert_records and free_records
    // require.
    state.allocated_records[record] = false;
    state.record_size[record] = size;
    if (previous)
      previous->preccNextRecord = record;
    else
      first = record;
    previous = record;
  }
  return first;
}

// The record must already be out of state.records, or the vector would keep a pointer to freed
// memory. Removing takes it out first; freeing by message refuses inserted records.
void free_record(ContainerState& state, PRECORDCORE record) {
  state.allocated_records.erase(record);
  state.record_size.erase(record);
  std::free(record);
}

// Checks the whole chain and the position before changing anything, so a return of 0 means the
// container is as it was.
MRESULT insert_records(HWND hwnd, ContainerState& state, PRECORDCORE first, PRECORDINSERT insert) {
  if (!first || !insert) return mr_long(0);
  // A count of zero is taken as one record.
  ULONG count = insert->cRecordsInsert ? insert->cRecordsInsert : 1;
  std::vector<PRECORDCORE> batch;
  // The link to the next record is followed only after the current one has been found in the map,
  // so a foreign pointer is turned down without being read.
  for (PRECORDCORE r = first; r && batch.size() < count; r = r->preccNextRecord) {
    auto found = state.allocated_records.find(r);
    if (found == state.allocated_records.end() || found->second) return mr_long(0);
    if (std::find(batch.begin(), batch.end(), r) != batch.end()) return mr_long(0);  // a loop
    batch.push_back(r);
  }
  // The chain ended before the promised count, for example three linked records with a count of
  // five.
  if (batch.size() != count) return mr_long(0);
  size_t at = state.records.size();
  auto order = reinterpret_cast<std::uintptr_t>(insert->pRecordOrder);
  if (order == kOrderFirst) {
    at = 0;
  } else if (order != kOrderEnd) {
    // Any other value names the record to insert behind: if that one is at index 2, the batch
    // starts at index 3.
    LONG after = index_of(state, insert->pRecordOrder);
    if (after < 0) return mr_long(0);
    at = static_cast<size_t>(after) + 1;
  }
  state.records.insert(state.records.begin() + static_cast<long>(at), batch.begin(), batch.end());
  for (PRECORDCORE r : batch) state.allocated_records[r] = true;
  if (insert->fInvalidateRecord) invalidate(hwnd);
  // The result is the new total, not the number just inserted.
  return mr_long(static_cast<LONG>(state.records.size()));
}

MRESULT remove_records(HWND hwnd, ContainerState& state, PRECORDCORE* array, USHORT count,
                       USHORT flags) {
  std::vector<PRECORDCORE> gone;
  if (count == 0) {
    // A copy is needed because the loop below erases from state.records while it walks this list.
    gone = state.records;
  } else {
    if (!array) return mr_long(-1);
    // The whole array is checked before the first removal, so one unknown record leaves the
    // container unchanged.
    for (USHORT i = 0; i < count; ++i)
      if (index_of(state, array[i]) < 0) return mr_long(-1);
    gone.assign(array, array + count);
  }
  for (PRECORDCORE r : gone) {
    auto it = std::find(state.records.begin(), state.records.end(), r);
    // With CMA_FREE the first mention has already released the memory, so going on would free it a
    // second time and put a stale entry back in the map.
    if (it == state.records.end()) continue;  // listed twice
    state.records.erase(it);
    // A record removed without CMA_FREE stays allocated and can be inserted again or freed later.
    state.allocated_records[r] = false;
    if (flags & CMA_FREE) free_record(state, r);
  }
  // Keeps top on an existing row: with top at 8 and three records left it becomes 2, and with none
  // left it becomes 0.
  state.top =
      std::min<LONG>(state.top, std::max<LONG>(0, static_cast<LONG>(state.records.size()) - 1));
  refresh(hwnd, flags);
  return mr_long(static_cast<LONG>(state.records.size()));
}

MRESULT free_records(ContainerState& state, PRECORDCORE* array, USHORT count) {
  if (!array) return mr_bool(false);
  // The first pass rejects the call if any record is unknown or still inserted, so nothing has
  // been freed when false is returned.
  for (USHORT i = 0; i < count; ++i) {
    auto found = state.allocated_records.find(array[i]);
    if (found == state.allocated_records.end() || found->second) return mr_bool(false);
  }
  // The map is asked again because the array may name a record twice; after the first free the
  // second mention is no longer found.
  for (USHORT i = 0; i < count; ++i)
    if (state.allocated_records.count(array[i])) free_record(state, array[i]);
  return mr_bool(true);
}

MRESULT query_record(const ContainerState& state, PRECORDCORE reference, USHORT command) {
  // front and back must not be called on an empty vector. An empty container answers null, not the
  // -1 pointer that reports a bad reference or command.
  if (state.records.empty() && (command == CMA_FIRST || command == CMA_LAST)) return 0;
  switch (command) {
    case CMA_FIRST:
      return MRFROMP(state.records.front());
    case CMA_LAST:
      return MRFROMP(state.records.back());
    case CMA_NEXT:
    case CMA_PREV: {
      LONG i = index_of(state, reference);
      if (i < 0) return MRFROMP(reinterpret_cast<PRECORDCORE>(-1));
      i += command == CMA_NEXT ? 1 : -1;
      // Stepping past either end gives null, which tells a caller walking the records that it is
      // done.
      if (i < 0 || i >= static_cast<LONG>(state.records.size())) return 0;
      return MRFROMP(state.records[i]);
    }
    default:
      return MRFROMP(reinterpret_cast<PRECORDCORE>(-1));
  }
}

// The notice lives on this function's stack, so the pointer the owner receives is good only while
// it handles the notification.
void notify_emphasis(HWND hwnd, PRECORDCORE record, ULONG mask) {
  NOTIFYRECORDEMPHASIS notice{hwnd, record, mask};
  pm_notify_owner(hwnd, CN_EMPHASIS, MPFROMP(&notice));
}

// Sets or clears emphasis bits; in a single-selection container selecting a record
// deselects the others, and the cursor is always on one record at most. Notices go out
// after the state is settled.
bool set_emphasis(HWND hwnd, ContainerState& state, PRECORDCORE record, bool on, ULONG bits) {
  if (!record || index_of(state, record) < 0) return false;
  std::vector<std::pair<PRECORDCORE, ULONG>> changes;
  if (on) {
    // Lists the bits that only one record may hold: the cursor in any container, and selection too
    // when just one record can be selected.
    ULONG exclusive = CRA_CURSORED | (single_selection(hwnd) ? CRA_SELECTED : 0);
    for (PRECORDCORE other : state.records) {
      // Limited to the bits being set now. In a multiple-selection container, setting cursor and
      // selection on one record takes only the cursor from the others.
      ULONG clear = other->flRecordAttr & exclusive & bits;
      if (other != record && clear) {
        other->flRecordAttr &= ~clear;
        changes.emplace_back(other, clear);
      }
    }
  }
  ULONG before = record->flRecordAttr;
  record->flRecordAttr = on ? before | bits : before & ~bits;
  // The exclusive or leaves just the bits that flipped: a selected record given cursor and
  // selection reports only CRA_CURSORED. A record that did not change sends no notice.
  if (before != record->flRecordAttr) changes.emplace_back(record, before ^ record->flRecordAttr);
  invalidate(hwnd);
  for (auto& [r, mask] : changes) {
    // The owner may remove records while handling a notice; skip those it removed.
    auto* now = pm_state<ContainerState>(hwnd);
    // The state is fetched afresh for each notice since the owner may also have destroyed the
    // window, which would leave the state parameter dangling. The lookup compares pointers only,
    // so a freed record is not read.
    if (!now || index_of(*now, r) < 0) continue;
    notify_emphasis(hwnd, r, mask);
  }
  return true;
}

PRECORDCORE cursored(const ContainerState& state) {
  for (PRECORDCORE r : state.records)
    if (r->flRecordAttr & CRA_CURSORED) return r;
  // With no cursor, the first selected record stands in, which gives the keys a starting point
  // when a program has set only the selection.
  for (PRECORDCORE r : state.records)
    if (r->flRecordAttr & CRA_SELECTED) return r;
  return nullptr;
}

// The record may be null, either from a double click on empty space or from Enter when no record
// has the cursor or selection.
void enter(HWND hwnd, PRECORDCORE record, bool by_key) {
  NOTIFYRECORDENTER notice{hwnd, by_key ? 1ul : 0ul, record};
  pm_notify_owner(hwnd, CN_ENTER, MPFROMP(&notice));
}

// Works like alloc_records but with one fixed size. A count of zero skips the loop and gives null,
// and a failed allocation ends the chain early.
PFIELDINFO alloc_fields(ContainerState& state, ULONG count) {
  PFIELDINFO first = nullptr, previous = nullptr;
  for (ULONG i = 0; i < count; ++i) {
    auto* field = static_cast<PFIELDINFO>(std::calloc(1, sizeof(FIELDINFO)));
    if (!field) break;
    field->cb = sizeof(FIELDINFO);
    state.allocated_fields[field] = false;
    if (previous)
      previous->pNextFieldInfo = field;
    else
      first = field;
    previous = field;
  }
  return first;
}

// Matches by pointer value without reading the column, so it can be used to check pointers sent by
// callers. Returns -1 when the column is not inserted.
LONG field_index(const ContainerState& state, PFIELDINFO field) {
  auto it = std::find(state.fields.begin(), state.fields.end(), field);
  return it == state.fields.end() ? -1 : static_cast<LONG>(it - state.fields.begin());
}

// Follows the same rules as insert_records: a count of zero means one, the order codes are tested
// before the pointer is looked up, and the batch is verified in full before the vector or the
// flags change.
MRESULT insert_fields(HWND hwnd, ContainerState& state, PFIELDINFO first, PFIELDINFOINSERT insert) {
  if (!first || !insert) return mr_long(0);
  ULONG count = insert->cFieldInfoInsert ? insert->cFieldInfoInsert : 1;
  std::vector<PFIELDINFO> batch;
  for (PFIELDINFO f = first; f && batch.size() < count; f = f->pNextFieldInfo) {
    auto found = state.allocated_fields.find(f);
    if (found == state.allocated_fields.end() || found->second) return mr_long(0);
    // A column met twice means the chain loops back on itself.
    if (std::find(batch.begin(), batch.end(), f) != batch.end()) return mr_long(0);
    batch.push_back(f);
  }
  if (batch.size() != count) return mr_long(0);
  size_t at = state.fields.size();
  auto order = reinterpret_cast<std::uintptr_t>(insert->pFieldInfoOrder);
  if (order == kOrderFirst) {
    at = 0;
  } else if (order != kOrderEnd) {
    LONG after = field_index(state, insert->pFieldInfoOrder);
    if (after < 0) return mr_long(0);
    at = static_cast<size_t>(after) + 1;
  }
  state.fields.insert(state.fields.begin() + static_cast<long>(at), batch.begin(), batch.end());
  for (PFIELDINFO f : batch) state.allocated_fields[f] = true;
  if (insert->fInvalidateFieldInfo) invalidate(hwnd);
  return mr_long(static_cast<LONG>(state.fields.size()));
}

// The column must be out of state.fields before this call, since painting reads through those
// pointers.
void free_field(ContainerState& state, PFIELDINFO field) {
  state.allocated_fields.erase(field);
  std::free(field);
}

MRESULT remove_fields(HWND hwnd, ContainerState& state, PFIELDINFO* array, USHORT count,
                      USHORT flags) {
  std::vector<PFIELDINFO> gone;
  if (count == 0) {
    gone = state.fields;
  } else {
    if (!array) return mr_long(-1);
    // As with records, one unknown column refuses the whole call with -1 before any is removed.
    for (USHORT i = 0; i < count; ++i)
      if (field_index(state, array[i]) < 0) return mr_long(-1);
    gone.assign(array, array + count);
  }
  for (PFIELDINFO f : gone) {
    auto it = std::find(state.fields.begin(), state.fields.end(), f);
    // Skips a column listed twice, which may already have been freed on its first mention.
    if (it == state.fields.end()) continue;
    state.fields.erase(it);
    state.allocated_fields[f] = false;
    // Otherwise CM_QUERYCNRINFO would go on returning a column that is no longer in the container
    // and may be freed on the next line.
    if (state.info.pFieldInfoLast == f) state.info.pFieldInfoLast = nullptr;
    if (flags & CMA_FREE) free_field(state, f);
  }
  refresh(hwnd, flags);
  return mr_long(static_cast<LONG>(state.fields.size()));
}

MRESULT query_field(const ContainerState& state, PFIELDINFO reference, USHORT command) {
  if (state.fields.empty()) return 0;
  switch (command) {
    case CMA_FIRST:
      return MRFROMP(state.fields.front());
    case CMA_LAST:
      return MRFROMP(state.fields.back());
    case CMA_NEXT:
    case CMA_PREV: {
      LONG i = field_index(state, reference);
      if (i < 0) return MRFROMP(reinterpret_cast<PFIELDINFO>(-1));
      i += command == CMA_NEXT ? 1 : -1;
      if (i < 0 || i >= static_cast<LONG>(state.fields.size())) return 0;
      return MRFROMP(state.fields[i]);
    }
    default:
      return MRFROMP(reinterpret_cast<PFIELDINFO>(-1));
  }
}

// Copies only the members named in flags, so the rest keep their values. Texts and columns are
// taken over as pointers, without duplicating what they point to.
MRESULT set_info(HWND hwnd, ContainerState& state, PCNRINFO in, ULONG flags) {
  if (!in) return mr_bool(false);
  CNRINFO& info = state.info;
  if (flags & CMA_PSORTRECORD) info.pSortRecord = in->pSortRecord;
  if (flags & CMA_PFIELDINFOLAST) info.pFieldInfoLast = in->pFieldInfoLast;
  if (flags & CMA_PFIELDINFOOBJECT) info.pFieldInfoObject = in->pFieldInfoObject;
  if (flags & CMA_CNRTITLE) info.pszCnrTitle = in->pszCnrTitle;
  if (flags & CMA_FLWINDOWATTR) info.flWindowAttr = in->flWindowAttr;
  if (flags & CMA_PTLORIGIN) info.ptlOrigin = in->ptlOrigin;
  if (flags & CMA_DELTA) info.cDelta = in->cDelta;
  if (flags & CMA_SLBITMAPORICON) info.slBitmapOrIcon = in->slBitmapOrIcon;
  if (flags & CMA_SLTREEBITMAPORICON) info.slTreeBitmapOrIcon = in->slTreeBitmapOrIcon;
  if (flags & CMA_TREEBITMAP) {
    info.hbmExpanded = in->hbmExpanded;
    info.hbmCollapsed = in->hbmCollapsed;
  }
  if (flags & CMA_TREEICON) {
    info.hptrExpanded = in->hptrExpanded;
    info.hptrCollapsed = in->hptrCollapsed;
  }
  if (flags & CMA_LINESPACING) info.cyLineSpacing = in->cyLineSpacing;
  if (flags & CMA_CXTREEINDENT) info.cxTreeIndent = in->cxTreeIndent;
  if (flags & CMA_CXTREELINE) info.cxTreeLine = in->cxTreeLine;
  if (flags & CMA_XVERTSPLITBAR) info.xVertSplitbar = in->xVertSplitbar;
  // The view, icon size and line spacing decide where rows go, so the whole window is repainted.
  invalidate(hwnd);
  return mr_bool(true);
}

MRESULT query_info(const ContainerState& state, PCNRINFO out, ULONG size) {
  if (!out) return mr_long(0);
  // The counts are filled into a copy at the time of the query, so state.info never has to be kept
  // in step with the vectors.
  CNRINFO info = state.info;
  info.cb = sizeof(CNRINFO);
  info.cRecords = static_cast<ULONG>(state.records.size());
  info.cFields = static_cast<ULONG>(state.fields.size());
  // A caller with a shorter structure gets just its first bytes: a size of 40 copies 40 bytes and
  // returns 40.
  size = std::min<ULONG>(size, sizeof(CNRINFO));
  std::memcpy(out, &info, size);
  return mr_long(static_cast<LONG>(size));
}

// Frees through the maps because they hold both inserted and loose items. The vectors hold a
// subset of the same pointers and are only cleared; freeing through them as well would release
// memory twice.
void free_everything(ContainerState& state) {
  for (auto& [record, inserted] : state.allocated_records) std::free(record);
  for (auto& [field, inserted] : state.allocated_fields) std::free(field);
  state.allocated_records.clear();
  state.allocated_fields.clear();
  state.record_size.clear();
  state.records.clear();
  state.fields.clear();
}

void scroll_to(HWND hwnd, ContainerState& state, LONG top) {
  // The last useful top leaves a full window of rows: 30 records with 10 visible give 20. With
  // fewer records than rows it is 0.
  LONG most = std::max<LONG>(
      0, static_cast<LONG>(state.records.size()) - container_visible_rows(hwnd, state));
  top = std::clamp<LONG>(top, 0, most);
  // An unchanged position causes neither a repaint nor a CN_SCROLL, so callers may ask without
  // checking first.
  if (top == state.top) return;
  state.top = top;
  invalidate(hwnd);
  pm_notify_owner(hwnd, CN_SCROLL, MPFROMHWND(hwnd));
}

void scroll_by(HWND hwnd, ContainerState& state, USHORT command, LONG position) {
  // A page is one row less than what fits, so a row stays in view for orientation: 10 visible rows
  // move by 9. It is at least 1, so paging still moves in a tiny window.
  LONG page = std::max<LONG>(1, container_visible_rows(hwnd, state) - 1);
  switch (command) {
    case SB_LINEUP:
      scroll_to(hwnd, state, state.top - 1);
      break;
    case SB_LINEDOWN:
      scroll_to(hwnd, state, state.top + 1);
      break;
    case SB_PAGEUP:
      scroll_to(hwnd, state, state.top - page);
      break;
    case SB_PAGEDOWN:
      scroll_to(hwnd, state, state.top + page);
      break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION:
      scroll_to(hwnd, state, position);
      break;
    default:
      break;
  }
}

void move_cursor(HWND hwnd, ContainerState& state, LONG index) {
  if (state.records.empty()) return;
  // Callers may pass an index one past either end; it is held at the nearest record.
  index = std::clamp<LONG>(index, 0, static_cast<LONG>(state.records.size()) - 1);
  LONG rows = container_visible_rows(hwnd, state);
  // Scrolls only as far as needed. With top 0 and 10 rows, moving to index 12 sets top to 3, so
  // rows 3 to 12 show. The repaint comes from set_emphasis.
  if (index < state.top)
    state.top = index;
  else if (index >= state.top + rows)
    state.top = index - rows + 1;
  // In a single-selection container the selection travels with the cursor; in the others the
  // cursor moves alone and Space or a click selects.
  set_emphasis(hwnd, state, state.records[index], true,
               CRA_CURSORED | (single_selection(hwnd) ? CRA_SELECTED : 0));
}

// A column's data in a record, read only where the record has room for it.
template <class T>
bool field_value(const ContainerState& state, PRECORDCORE record, ULONG offset, T& out) {
  auto size = state.record_size.find(record);
  // The value must end within the record's allocation: in a record of 100 bytes, an 8-byte pointer
  // can start at 92 at the latest. A record without a known size is refused.
  if (size == state.record_size.end() || offset + sizeof(T) > size->second) return false;
  // Copying bytes works at any offset, even one not aligned for T.
  std::memcpy(&out, reinterpret_cast<const char*>(record) + offset, sizeof(T));
  return true;
}

void draw_icon(gpi::Painter& p, HPOINTER icon, const RECTL& cell, SIZEL size) {
  if (!icon) return;
  // An unset icon size falls back to 16 by 16, the same default the row height uses.
  LONG w = size.cx > 0 ? size.cx : 16, h = size.cy > 0 ? size.cy : 16;
  LONG x = (cell.xLeft + cell.xRight - w) / 2, y = (cell.yBottom + cell.yTop - h) / 2;
  RECTL at{x, y, x + w, y + h};
  if (auto image = pm_pointer_image(icon))
    p.image_stretched(*image, at);
  else
    gpi::folder_glyph(p, at);  // a pointer without a picture: the folder it stands for
}

LONG column_width(HWND hwnd, const ContainerState& state, PFIELDINFO field) {
  // A width set by the program wins over measuring.
  if (field->cxWidth > 0) return static_cast<LONG>(field->cxWidth);
  if (field->flData & CFA_BITMAPORICON)
    return (state.info.slBitmapOrIcon.cx > 0 ? state.info.slBitmapOrIcon.cx : 16) + 12;
  LONG widest = 0;
  if ((field->flTitle & CFA_STRING) || !(field->flTitle & CFA_BITMAPORICON))
    if (field->pTitleData) widest = text_width(hwnd, static_cast<const char*>(field->pTitleData));
  // Visits all records, not just the visible ones, so the column keeps its width while scrolling.
  // The cost grows with the number of records at each paint.
  for (PRECORDCORE r : state.records) {
    PSZ text = nullptr;
    if ((field->flData & CFA_STRING) && field_value(state, r, field->offStruct, text) && text)
      widest = std::max<LONG>(widest, text_width(hwnd, text));
  }
  // Adds padding: text 50 wide gives a column of 62. The text itself is drawn 4 pixels in from the
  // edge.
  return widest + 12;
}

void paint_details(gpi::Painter& p, HWND hwnd, const ContainerState& state, const RECTL& area) {
  gpi::Rgb fg = p.foreground(gpi::kBlack);
  LONG title_h = container_title_height(hwnd, state);
  LONG row_h = container_row_height(hwnd, state);
  std::vector<std::pair<LONG, LONG>> columns;  // left, right
  LONG x = area.xLeft;
  for (size_t i = 0; i < state.fields.size(); ++i) {
    LONG w = column_width(hwnd, state, state.fields[i]);
    // The last column stretches to the right edge. In an area from 0 to 300 with two columns of
    // 100, the second runs from 100 to 300.
    if (i + 1 == state.fields.size()) w = std::max(w, area.xRight - x);
    columns.emplace_back(x, x + w);
    x += w;
  }
  // Paints a column at a time from top to bottom, so the row position starts over for each one.
  for (size_t c = 0; c < state.fields.size(); ++c) {
    PFIELDINFO field = state.fields[c];
    if (field->flData & CFA_INVISIBLE) continue;
    auto [left, right] = columns[c];
    ULONG align = (field->flData & CFA_CENTER)  ? DT_CENTER
                  : (field->flData & CFA_RIGHT) ? DT_RIGHT
                                                : DT_LEFT;
    if (title_h > 0) {
      RECTL title{left, area.yTop - title_h, right, area.yTop};
      if (field->pTitleData && !(field->flTitle & CFA_BITMAPORICON))
        p.text(RECTL{left + 4, title.yBottom, right - 4, title.yTop},
               static_cast<const char*>(field->pTitleData), fg, align | DT_VCENTER);
      if (field->flData & CFA_HORZSEPARATOR) p.hline(left, right, title.yBottom, gpi::kDarkGray);
    }
    LONG top = area.yTop - title_h;
    // Starts at the first row scrolled into view and stops once a row would begin at or below the
    // bottom edge. The guard keeps a negative top from turning into a huge unsigned index.
    for (size_t i = static_cast<size_t>(std::max<LONG>(0, state.top));
         i < state.records.size() && top > area.yBottom; ++i) {
      PRECORDCORE record = state.records[i];
      // The last row may fit only in part; its cell is cut at the bottom of the area.
      RECTL cell{left, std::max(area.yBottom, top - row_h), right, top};
      bool selected = record->flRecordAttr & CRA_SELECTED;
      if (field->flData & CFA_BITMAPORICON) {
        HPOINTER icon = 0;
        if (field_value(state, record, field->offStruct, icon))
          draw_icon(p, icon, cell, state.info.slBitmapOrIcon);
      } else if (field->flData & (CFA_STRING | CFA_ULONG)) {
        std::string text;
        if (field->flData & CFA_STRING) {
          PSZ value = nullptr;
          if (field_value(state, record, field->offStruct, value) && value) text = value;
        } else {
          ULONG value = 0;
          if (field_value(state, record, field->offStruct, value)) text = std::to_string(value);
        }
        LONG tw = text_width(hwnd, text);
        // The text's left edge is worked out here because the highlight and focus frame need its
        // exact extent. Between 100 and 200, text 40 wide starts at 130 centred, 156 right-aligned
        // and 104 left-aligned.
        LONG tx = align == DT_CENTER  ? (left + right - tw) / 2
                  : align == DT_RIGHT ? right - 4 - tw
                                      : left + 4;
        if (selected && !text.empty())
          p.fill(RECTL{tx - 2, cell.yBottom + 1, tx + tw + 2, cell.yTop - 1},
                 gpi::kHiliteBackground);
        p.text(RECTL{tx, cell.yBottom, right, cell.yTop}, text, selected ? gpi::kHiliteText : fg,
               DT_LEFT | DT_VCENTER);
        if ((record->flRecordAttr & CRA_CURSORED) && state.focus)
          p.focus_rect(RECTL{tx - 2, cell.yBottom + 1, tx + tw + 2, cell.yTop - 1});
      }
      top -= row_h;
    }
    // No line follows the last column.
    if ((field->flData & CFA_SEPARATOR) && c + 1 < state.fields.size())
      p.vline(right - 1, area.yBottom, area.yTop, gpi::kDarkGray);
  }
}

// Icon, name and text views as one column of records: icon and name side by side.
void paint_list_view(gpi::Painter& p, HWND hwnd, const ContainerState& state, const RECTL& area) {
  gpi::Rgb fg = p.foreground(gpi::kBlack);
  LONG row_h = container_row_height(hwnd, state);
  LONG top = area.yTop - container_title_height(hwnd, state);
  SIZEL icon_size = state.info.slBitmapOrIcon;
  LONG icon_w = icon_size.cx > 0 ? icon_size.cx : 16;
  for (size_t i = static_cast<size_t>(std::max<LONG>(0, state.top));
       i < state.records.size() && top > area.yBottom; ++i) {
    PRECORDCORE record = state.records[i];
    RECTL cell{area.xLeft, std::max(area.yBottom, top - row_h), area.xRight, top};
    // A MINIRECORDCORE ends after its icon and icon text: the rest is the program's data.
    bool mini = class_style(hwnd) & CCS_MINIRECORDCORE;
    // A mini record has no pszText to show, so the text view does not apply to it.
    bool text_view = !mini && (state.info.flWindowAttr & CV_TEXT);
    if (!text_view)
      draw_icon(p, record->hptrIcon,
                RECTL{cell.xLeft + 2, cell.yBottom, cell.xLeft + 6 + icon_w, cell.yTop}, icon_size);
    // The first match wins: mini records use the icon text whatever the view, then come text view
    // and name view, and anything else shows the icon text.
    PSZ name = mini                                  ? record->pszIcon
               : text_view                           ? record->pszText
               : (state.info.flWindowAttr & CV_NAME) ? record->pszName
                                                     : record->pszIcon;
    std::string text = name ? name : "";
    // With an icon 16 wide, the icon cell ends at 22 and the text starts at 26 from the cell's
    // left. Without an icon it starts at 4.
    LONG tx = text_view ? cell.xLeft + 4 : cell.xLeft + icon_w + 10;
    LONG tw = text_width(hwnd, text);
    bool selected = record->flRecordAttr & CRA_SELECTED;
    if (selected && !text.empty())
      p.fill(RECTL{tx - 2, cell.yBottom + 1, tx + tw + 2, cell.yTop - 1}, gpi::kHiliteBackground);
    p.text(RECTL{tx, cell.yBottom, cell.xRight, cell.yTop}, text, selected ? gpi::kHiliteText : fg,
           DT_LEFT | DT_VCENTER);
    top -= row_h;
  }
}

void paint_container(HWND hwnd, const ContainerState& state) {
  gpi::Painter p(hwnd);
  if (!p.active()) return;
  p.fill(p.rect(), p.background(gpi::kWhite));
  p.field_border(p.rect());
  RECTL area{kBorder, kBorder, p.width() - kBorder, p.height() - kBorder};
  // Decided once, so the strip taken off the area and the bar drawn there later agree.
  bool bar = container_has_scroll_bar(hwnd, state);
  if (bar) area.xRight -= kScrollBarWidth;
  if (state.info.flWindowAttr & CV_DETAIL)
    paint_details(p, hwnd, state, area);
  else
    paint_list_view(p, hwnd, state, area);
  if (bar)
    gpi::vertical_scroll_bar(
        p, RECTL{area.xRight, kBorder, area.xRight + kScrollBarWidth, p.height() - kBorder},
        state.top, container_visible_rows(hwnd, state), static_cast<LONG>(state.records.size()));
}

MRESULT EXPENTRY container_proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto* state = pm_state<ContainerState>(hwnd);
  // Until WM_CREATE has made the state, messages go to the default procedure, so the cases below
  // need no null test.
  if (!state && msg != WM_CREATE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      state = create_state<ContainerState>(hwnd);
      state->info.cb = sizeof(CNRINFO);
      state->info.flWindowAttr = CV_ICON;
      return mr_bool(false);
    case WM_DESTROY:
      free_everything(*state);
      break;
    case CM_ALLOCRECORD:
      return MRFROMP(alloc_records(hwnd, *state, LONGFROMMP(mp1), SHORT1FROMMP(mp2)));
    case CM_INSERTRECORD:
      return insert_records(hwnd, *state, static_cast<PRECORDCORE>(PVOIDFROMMP(mp1)),
                            static_cast<PRECORDINSERT>(PVOIDFROMMP(mp2)));
    case CM_REMOVERECORD:
      return remove_records(hwnd, *state, static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1)),
                            SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_FREERECORD:
      return free_records(*state, static_cast<PRECORDCORE*>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2));
    case CM_QUERYRECORD:
      return query_record(*state, static_cast<PRECORDCORE>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2));
    case CM_QUERYRECORDEMPHASIS: {
      auto start = static_cast<PRECORDCORE>(PVOIDFROMMP(mp1));
      ULONG mask = SHORT1FROMMP(mp2);
      // The search begins behind the given record, so passing each result back walks through the
      // matches. A record at index 3 starts it at 4, and CMA_FIRST starts it at 0.
      LONG from =
          reinterpret_cast<std::uintptr_t>(start) == kOrderFirst ? 0 : index_of(*state, start) + 1;
      // An unknown record gives -1 + 1, also 0, so the start value is looked at again to tell this
      // error from CMA_FIRST.
      if (from == 0 && reinterpret_cast<std::uintptr_t>(start) != kOrderFirst)
        return MRFROMP(reinterpret_cast<PRECORDCORE>(-1));
      // A record matches only if it has all bits of the mask, not just some.
      for (size_t i = static_cast<size_t>(from); i < state->records.size(); ++i)
        if ((state->records[i]->flRecordAttr & mask) == mask) return MRFROMP(state->records[i]);
      return 0;
    }
    case CM_SETRECORDEMPHASIS:
      return mr_bool(set_emphasis(hwnd, *state, static_cast<PRECORDCORE>(PVOIDFROMMP(mp1)),
                                  SHORT1FROMMP(mp2) != 0, SHORT2FROMMP(mp2)));
    case CM_INVALIDATERECORD:
    case CM_INVALIDATEDETAILFIELDINFO:
    case CM_ERASERECORD:
    case CM_ARRANGE:
      // These messages repaint the whole window; the records or columns they name are not looked
      // at.
      invalidate(hwnd);
      return mr_bool(true);
    case CM_ALLOCDETAILFIELDINFO:
      return MRFROMP(alloc_fields(*state, SHORT1FROMMP(mp1)));
    case CM_INSERTDETAILFIELDINFO:
      return insert_fields(hwnd, *state, static_cast<PFIELDINFO>(PVOIDFROMMP(mp1)),
                           static_cast<PFIELDINFOINSERT>(PVOIDFROMMP(mp2)));
    case CM_REMOVEDETAILFIELDINFO:
      return remove_fields(hwnd, *state, static_cast<PFIELDINFO*>(PVOIDFROMMP(mp1)),
                           SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case CM_FREEDETAILFIELDINFO: {
      auto* array = static_cast<PFIELDINFO*>(PVOIDFROMMP(mp1));
      USHORT count = SHORT1FROMMP(mp2);
      if (!array) return mr_bool(false);
      // Checks the full array before freeing, and the second loop tests the map again in case a
      // column is listed twice, just as free_records does.
      for (USHORT i = 0; i < count; ++i) {
        auto found = state->allocated_fields.find(array[i]);
        if (found == state->allocated_fields.end() || found->second) return mr_bool(false);
      }
      for (USHORT i = 0; i < count; ++i)
        if (state->allocated_fields.count(array[i])) free_field(*state, array[i]);
      return mr_bool(true);
    }
    case CM_QUERYDETAILFIELDINFO:
      return query_field(*state, static_cast<PFIELDINFO>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2));
    case CM_SETCNRINFO:
      return set_info(hwnd, *state, static_cast<PCNRINFO>(PVOIDFROMMP(mp1)), LONGFROMMP(mp2));
    case CM_QUERYCNRINFO:
      return query_info(*state, static_cast<PCNRINFO>(PVOIDFROMMP(mp1)), SHORT1FROMMP(mp2));
    case WM_VSCROLL:
      // The command is in the high word of mp2 and the slider position in the low word.
      scroll_by(hwnd, *state, SHORT2FROMMP(mp2), short1(mp2));
      return 0;
    case WM_SIZE:
      // A taller window fits more rows, so the old top may now be too far down. With 30 records,
      // top 20 and room for 15 rows, it drops to 15.
      scroll_to(hwnd, *state, state->top);
      break;
    case WM_BUTTON1DOWN: {
      if (!WinIsWindowEnabled(hwnd)) return mr_bool(true);
      WinSetFocus(HWND_DESKTOP, hwnd);
      POINTL point = mouse_point(mp1);
      RECTL rect = window_rect(hwnd);
      // The same strip that container_record_at excludes, so a click there scrolls and does not
      // also select a record.
      if (container_has_scroll_bar(hwnd, *state) &&
          point.x >= rect.xRight - kBorder - kScrollBarWidth) {
        // Arrows step a row, the rest of the bar a page.
        if (point.y >= rect.yTop - kBorder - kScrollBarWidth)
          scroll_by(hwnd, *state, SB_LINEUP, 0);
        else if (point.y < rect.yBottom + kBorder + kScrollBarWidth)
          scroll_by(hwnd, *state, SB_LINEDOWN, 0);
        else
          scroll_by(hwnd, *state,
                    point.y > (rect.yTop + rect.yBottom) / 2 ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return mr_bool(true);
      }
      PRECORDCORE record = container_record_at(hwnd, *state, point);
      if (record) {
        ULONG bits = CRA_CURSORED | CRA_SELECTED;
        // With single selection a click selects the record even if it already was; otherwise it
        // toggles it.
        bool on = single_selection(hwnd) || !(record->flRecordAttr & CRA_SELECTED);
        // Deselecting leaves the cursor where it was; selecting also brings it to the clicked
        // record.
        if (!on)
          set_emphasis(hwnd, *state, record, false, CRA_SELECTED);
        else
          set_emphasis(hwnd, *state, record, true, bits);
      }
      return mr_bool(true);
    }
    case WM_BUTTON1DBLCLK:
      enter(hwnd, container_record_at(hwnd, *state, mouse_point(mp1)), false);
      return mr_bool(true);
    case WM_CHAR: {
      Key key = decode_key(mp1, mp2);
      if (key.up) break;
      if (key.is_enter()) {
        enter(hwnd, cursored(*state), true);
        return mr_bool(true);
      }
      PRECORDCORE current = cursored(*state);
      // With no cursor or selection this is -1, so Down goes to row 0 through at + 1.
      LONG at = current ? index_of(*state, current) : -1;
      if (key.is_virtual(VK_DOWN)) {
        move_cursor(hwnd, *state, at + 1);
        return mr_bool(true);
      }
      if (key.is_virtual(VK_UP)) {
        move_cursor(hwnd, *state, at < 0 ? 0 : at - 1);
        return mr_bool(true);
      }
      if (key.is_virtual(VK_HOME)) {
        move_cursor(hwnd, *state, 0);
        return mr_bool(true);
      }
      if (key.is_virtual(VK_END)) {
        // For an empty container this passes -1, but move_cursor returns before using the index.
        move_cursor(hwnd, *state, static_cast<LONG>(state->records.size()) - 1);
        return mr_bool(true);
      }
      if (key.is_space() && current) {
        set_emphasis(hwnd, *state, current, !(current->flRecordAttr & CRA_SELECTED), CRA_SELECTED);
        return mr_bool(true);
      }
      break;
    }
    case WM_PAINT:
      paint_container(hwnd, *state);
      return 0;
    case WM_SETFOCUS:
      // note_focus runs first, as an argument, so state->focus is already up to date when the
      // owner hears of the change.
      pm_notify_owner(hwnd, note_focus(hwnd, mp2, state->focus) ? CN_SETFOCUS : CN_KILLFOCUS,
                      MPFROMHWND(hwnd));
      break;
    default:
      return control_default(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

// Gives code outside this unit a read-only view. The result is null while the window has no state,
// so callers must test it.
const ContainerState* container_state(HWND hwnd) { return pm_state<ContainerState>(hwnd); }

// Depends only on the titles flag, not on the view, so the list view leaves the same strip free
// that scrolling and hit testing count on.
LONG container_title_height(HWND hwnd, const ContainerState& state) {
  if (!(state.info.flWindowAttr & CA_DETAILSVIEWTITLES)) return 0;
  return line_height(hwnd) + 6;
}

LONG container_row_height(HWND hwnd, const ContainerState& state) {
  LONG icon = state.info.slBitmapOrIcon.cy > 0 ? state.info.slBitmapOrIcon.cy : 16;
  if ((state.info.flWindowAttr & CV_MINI) && state.info.slBitmapOrIcon.cy <= 0) icon = 16;
  // A 16-pixel icon beside text 14 high gives 16 + 4 = 20, and a line spacing of 3 makes it 23.
  // Negative spacing counts as 0, so the height stays above zero for the divisions below.
  return std::max<LONG>(icon, line_height(hwnd)) + 4 + std::max<LONG>(0, state.info.cyLineSpacing);
}

LONG container_visible_rows(HWND hwnd, const ContainerState& state) {
  RECTL rect = window_rect(hwnd);
  LONG room = rect.yTop - rect.yBottom - 2 * kBorder - container_title_height(hwnd, state);
  // Counts whole rows only: 105 pixels with rows of 20 give 5. The minimum of 1 keeps paging and
  // cursor scrolling working in a window too low for a row.
  return std::max<LONG>(1, room / container_row_height(hwnd, state));
}

bool container_has_scroll_bar(HWND hwnd, const ContainerState& state) {
  // The bar takes width, not height, so showing it does not change the number of visible rows this
  // depends on.
  return static_cast<LONG>(state.records.size()) > container_visible_rows(hwnd, state);
}

PRECORDCORE container_record_at(HWND hwnd, const ContainerState& state, POINTL point) {
  RECTL rect = window_rect(hwnd);
  if (container_has_scroll_bar(hwnd, state) && point.x >= rect.xRight - kBorder - kScrollBarWidth)
    return nullptr;
  // yTop lies just above the highest pixel, hence the - 1: the first pixel row under the border
  // and title gives 0.
  LONG from_top = rect.yTop - kBorder - container_title_height(hwnd, state) - 1 - point.y;
  // A negative distance means the border or the title strip; the second test excludes the bottom
  // border.
  if (from_top < 0 || point.y < rect.yBottom + kBorder) return nullptr;
  // With top 3 and rows of 20, a point 45 pixels down is at index 3 + 2 = 5.
  LONG index = state.top + from_top / container_row_height(hwnd, state);
  // A point below the last record hits empty space and gives null.
  if (index < 0 || index >= static_cast<LONG>(state.records.size())) return nullptr;
  return state.records[index];
}

void register_container_class() { pm_register_system_class(WC_CONTAINER, container_proc, 0, 0); }

}  // namespace pmsfx::controls
