#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/count/hundredths.h"
#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

// The pieces of the page's report sections: headings, table heads and rows, with every text
// of the log shown inert and escaped.

/// The section heading of a report, such as "Daily task usage".
const char* report_title(report_kind kind);
/// Whether the report's tables have an Arguments column.
bool is_task_report(report_kind kind);

/// The id of a report's section, which the page's contents link to.
const char* section_id(report_kind kind);
/// How a report's table is ordered and cut (`order`, for the four usage reports), in words,
/// as its caption says.
std::string order_caption(report_kind kind, const row_order& order);

/// The page's contents: a link to the section of each report, in the order given.
void append_contents(std::string& page, const std::vector<report_kind>& reports);
/// The start of the section, with its id and heading.
void append_section_start(std::string& page, report_kind kind);

/// A table's start, its caption (order_caption) and its head, with the columns of the
/// report's table.
void append_table_head(std::string& page, report_kind kind, const row_order& order);
/// One row of a table: the program, for a task its arguments, the runs, time, CPU time,
/// failures, peak memory and share; a cost that no run gave is an empty cell.
void append_entry_row(std::string& page, const char* program, const char* arguments,
                      std::uint32_t runs, hundredths time, double share, const run_costs& costs,
                      bool task);
/// The row "other (K tasks)" (the label given) that sums the rows a table leaves out.
void append_other_row(std::string& page, const std::string& label, std::uint32_t runs,
                      hundredths time, double share, const run_costs& costs, bool task);
/// A total row: the words under the name columns, the duration under Time.
void append_total_row(std::string& page, const char* words, hundredths time, bool task);
/// The heading row of a day or month block, across the whole table.
void append_block_heading(std::string& page, const std::string& heading, bool task);

/// The date and its weekday, as a day's heading shows it: "2026-03-05, Thursday".
std::string day_heading(std::uint32_t day);
/// A month as its heading shows it: "2026-03, March".
std::string month_heading(std::int64_t year, int month);

/// A duration in a number cell.
void append_duration_cell(std::string& page, hundredths time);
