/*
 * Cuts a comma-separated list into records in one pass, handing each to a callback that can stop
 * the walk.
 */
#include "install/header_lists.h"

namespace pmsfx {

void split_records(std::string_view list, int separator_count,
                   const std::function<bool(const ListRecord&)>& visit) {
  ListRecord record;
  record.fields.assign(static_cast<std::size_t>(separator_count), std::string());
  for (char c : list) {
    if (c != ',') {
      record.fields[static_cast<std::size_t>(record.separators)] += c;
      continue;
    }
    ++record.separators;
    // With a count of 2, "1,a,2" gives the complete record {1, a}, then the tail {2, empty}.
    if (record.separators == separator_count) {
      record.complete = true;
      if (!visit(record)) return;
      record = ListRecord();
      record.fields.assign(static_cast<std::size_t>(separator_count), std::string());
    }
  }
  visit(record);
}

}  // namespace pmsfx
