#include "reporter/report/row_order.h"

#include "reporter/read/folded_compare.h"

int compare_entry_names(const report_entry& a, const report_entry& b) {
  const int by_program = folded_compare(a.program_name, b.program_name);
  if (by_program != 0 || a.argument_string == nullptr || b.argument_string == nullptr) {
    return by_program;
  }
  return folded_compare(a.argument_string, b.argument_string);
}

bool entry_before(row_sort sort, const report_entry& a, const report_entry& b) {
  switch (sort) {
    case row_sort::classic: return false;
    case row_sort::name: break;
    case row_sort::time:
      if (a.time != b.time) return a.time > b.time;
      break;
    case row_sort::runs:
      if (a.run_count != b.run_count) return a.run_count > b.run_count;
      break;
  }
  return compare_entry_names(a, b) < 0;
}
