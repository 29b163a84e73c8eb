// Splitting the payload header's comma-separated record lists. A record begins with a
// package number and ends at a fixed count of separators; fields a short last record lacks
// are empty, never taken from the record before.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pmsfx {

struct ListRecord {
  // fields[0] is the package number; a field that was never begun is empty.
  std::vector<std::string> fields;
  // Separators seen in this record (at most the record's separator count).
  int separators = 0;
  // True when the record was ended by its last separator, false for the list's tail.
  bool complete = false;
};

// Walks list and hands every record to visit: each one ended by its separator_count-th ","
// and then the tail after the last complete record (which may be empty). visit returns
// false to stop the walk. Every record has separator_count fields.
void split_records(std::string_view list, int separator_count,
                   const std::function<bool(const ListRecord&)>& visit);

}  // namespace pmsfx
