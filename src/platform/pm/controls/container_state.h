// The container's state, shared with its paint routine.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/pm/pm.h"

namespace pmsfx::controls {

struct ContainerState {
  std::vector<PRECORDCORE> records;  // inserted records, in item order
  std::vector<PFIELDINFO> fields;    // inserted detail columns, left to right
  // Every block this container handed out and not yet freed; `true` while inserted.
  std::unordered_map<PRECORDCORE, bool> allocated_records;
  std::unordered_map<PFIELDINFO, bool> allocated_fields;
  std::unordered_map<PRECORDCORE, size_t> record_size;  // bytes of each allocated record
  CNRINFO info{};
  LONG top = 0;  // first record row shown
  bool focus = false;
  ~ContainerState() {
    for (auto& entry : allocated_records) std::free(entry.first);
    for (auto& entry : allocated_fields) std::free(entry.first);
  }
};

const ContainerState* container_state(HWND hwnd);
// Row geometry of the details view: title row height (0 without CA_DETAILSVIEWTITLES) and
// the height of one record row.
LONG container_title_height(HWND hwnd, const ContainerState& state);
LONG container_row_height(HWND hwnd, const ContainerState& state);
// Rows of records that fit, and whether the vertical scroll bar shows (more records than
// rows); with it, records are drawn left of the bar.
LONG container_visible_rows(HWND hwnd, const ContainerState& state);
bool container_has_scroll_bar(HWND hwnd, const ContainerState& state);
// The record drawn at window point `point`, or null.
PRECORDCORE container_record_at(HWND hwnd, const ContainerState& state, POINTL point);

}  // namespace pmsfx::controls
