#pragma once

#include <cstdint>

#include "reporter/report/report_output.h"

/// The order of the rows of a usage report's table or day block.
enum class row_sort {
  classic,  ///< as the report gives them: by name overall, by first run in a day block
  name,     ///< by folded program name, then folded arguments
  time,     ///< most time first, equal times by name
  runs,     ///< most runs first, equal counts by name
};

/// How the rows of the four usage reports are ordered and cut.
struct row_order {
  row_sort sort = row_sort::classic;
  /// The rows kept of each table or day block, the first in the order; 0 keeps them all.
  std::uint32_t top = 0;

  bool changes_rows() const { return sort != row_sort::classic || top != 0; }
};

/// Orders two entries by name: the folded program name, then the folded arguments.
int compare_entry_names(const report_entry& a, const report_entry& b);
/// Whether `a` comes before `b` in the sort (never for row_sort::classic).
bool entry_before(row_sort sort, const report_entry& a, const report_entry& b);
