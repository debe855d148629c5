#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/report/report_output.h"

// What the HTML output gathers of each report, and the page section it makes of it.

/// An entry of a table, with copies of its texts.
struct html_entry {
  std::string program;
  std::string arguments;  ///< empty for a program
  std::uint32_t runs = 0;
  double seconds = 0.0;
  double share = 0.0;
};

/// A day of a daily report with its entries, or a day of the system report (no entries).
struct html_day {
  std::uint32_t day = 0;
  std::vector<html_entry> entries;
  double total = 0.0;
};

/// One report as the output gathered it.
struct html_report {
  report_kind kind = report_kind::overall_tasks;
  std::vector<html_entry> entries;  ///< the overall reports
  std::vector<html_day> days;       ///< the daily reports and the system report
  double total = 0.0;
  bool any_run = false;  ///< the overall reports: first_day and last_day hold days
  std::uint32_t first_day = 0;
  std::uint32_t last_day = 0;
};

/// Appends the section of one report: its heading, its chart and its table.
void append_report_section(std::string& page, const html_report& report);
