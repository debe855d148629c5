/*
 * Builds the page's HTML piece by piece, each function appending to a string that the caller
 * passes, with no state kept between calls. Entry rows and the row for the rest share
 * append_numbers, whose cells must follow the columns of append_table_head: eight in a task
 * report, seven in a program report. The column spans of totals and block headings rest on the
 * same counts. The section, table and tbody tags opened here are left for the caller to close.
 */
#include "reporter/output/html_sections.h"

#include "reporter/count/calendar.h"
#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"

namespace {

// The markup goes in as it is, so a program's name or arguments belong in append_text_cell
// instead.
void append_cell(std::string& page, const std::string& markup, const char* kind = "n") {
  page += "<td class=\"";
  page += kind;
  page += "\">";
  page += markup;
  page += "</td>";
}

void append_text_cell(std::string& page, const char* text) {
  page += "<td class=\"t\">";
  append_markup(page, text);
  page += "</td>";
}

// CPU time is user and system time together, the figure that compares with the time; the
// sums are whole hundredths, shown exactly.
void append_costs(std::string& page, const run_costs& costs) {
  // One known figure is enough for a sum. With neither known the cell stays empty, which keeps an
  // unknown time apart from a time of 0.
  if (costs.user_known || costs.system_known) {
    // A sum below zero is shown as 0, because the cast to unsigned would turn -1 into 2^64 - 1.
    // User 150 and system 25 give 175 hundredths.
    const std::int64_t cpu =
        run_cost_sums::saturated_sum(costs.user_hundredths, costs.system_hundredths);
    append_cell(page, format_hundredths(static_cast<std::uint64_t>(cpu < 0 ? 0 : cpu)));
  } else {
    append_cell(page, "");
  }
  append_cell(page, costs.failures_known ? std::to_string(costs.failures) : "");
  append_cell(page, costs.rss_known ? std::to_string(costs.max_rss_kib) + " KiB" : "");
}

// Writes the last six columns in the order of the head: runs, time, the three cells of
// append_costs, then share. The share gets its % sign without being multiplied, so it must come as
// a percentage: 50 for a half, not 0.5.
void append_numbers(std::string& page, std::uint32_t runs, hundredths time, double share,
                    const run_costs& costs) {
  append_cell(page, std::to_string(runs));
  append_duration_cell(page, time);
  append_costs(page, costs);
  std::string text;
  append_fixed(text, share, 3);
  append_cell(page, text + "%");
}

}  // namespace

const char* report_title(report_kind kind) {
  switch (kind) {
    case report_kind::overall_tasks: return "Total task usage";
    case report_kind::daily_tasks: return "Daily task usage";
    case report_kind::overall_programs: return "Total program usage";
    case report_kind::daily_programs: return "Daily program usage";
    case report_kind::system_usage: return "System usage totals";
  }
  // Reached only by a value outside the enum. The switch has no default, so a compiler that checks
  // enum switches can point out a kind left without a title.
  return "";
}

bool is_task_report(report_kind kind) {
  return kind == report_kind::overall_tasks || kind == report_kind::daily_tasks;
}

// The contents' links and the sections' id attributes both take their text from here, so a link
// meets its section; two kinds must not share an id.
const char* section_id(report_kind kind) {
  switch (kind) {
    case report_kind::overall_tasks: return "total-tasks";
    case report_kind::daily_tasks: return "daily-tasks";
    case report_kind::overall_programs: return "total-programs";
    case report_kind::daily_programs: return "daily-programs";
    case report_kind::system_usage: return "system-usage";
  }
  return "";
}

namespace {

// The order of the rows of an overall table, or of a day's rows: "by time, largest first".
const char* rows_order(report_kind kind, row_sort sort) {
  // The classic order has words of its own only for daily tasks; for the other kinds it leaves the
  // switch as name does and gets the same caption.
  switch (sort) {
    case row_sort::time: return "by time, largest first";
    case row_sort::runs: return "by runs, most first";
    case row_sort::name: break;
    case row_sort::classic:
      if (kind == report_kind::daily_tasks) return "in the order of their first run";
      break;
  }
  if (is_task_report(kind)) return "by program name, then arguments, ignoring case";
  return kind == report_kind::overall_programs ? "by program name, ignoring case"
                                               : "by name, ignoring case";
}

}  // namespace

// The orders in which the reports list their rows, all said here.
std::string order_caption(report_kind kind, const row_order& order) {
  // For overall tasks by time with a top of 10 this gives "Sorted by time, largest first, ties by
  // name; the first 10 and one row for the rest".
  std::string caption;
  switch (kind) {
    case report_kind::overall_tasks:
    case report_kind::overall_programs:
      caption = std::string("Sorted ") + rows_order(kind, order.sort);
      break;
    case report_kind::daily_tasks:
      caption = std::string("Days in the order of the log; each day's tasks ") +
                rows_order(kind, order.sort);
      break;
    case report_kind::daily_programs:
      caption = std::string("Days in the order of the log; each day's programs ") +
                rows_order(kind, order.sort);
      break;
    // Returns at once, so neither the sort nor the top is mentioned for system usage.
    case report_kind::system_usage: return "Days in the order of the system log";
  }
  if (order.sort == row_sort::time || order.sort == row_sort::runs) caption += ", ties by name";
  // A top of 0 means that no row is left out.
  if (order.top != 0)
    caption += "; the first " + std::to_string(order.top) + " and one row for the rest";
  return caption;
}

void append_contents(std::string& page, const std::vector<report_kind>& reports) {
  page += "<nav aria-label=\"Contents\">\n<ul>\n";
  for (const report_kind kind : reports) {
    page += "<li><a href=\"#";
    page += section_id(kind);
    page += "\">";
    page += report_title(kind);
    page += "</a></li>\n";
  }
  page += "</ul>\n</nav>\n";
}

void append_section_start(std::string& page, report_kind kind) {
  page += "<section id=\"";
  page += section_id(kind);
  page += "\">\n<h2>";
  page += report_title(kind);
  page += "</h2>\n";
}

void append_table_head(std::string& page, report_kind kind, const row_order& order) {
  page += "<table>\n<caption>";
  page += order_caption(kind, order);
  page += "</caption>\n<thead><tr>";
  if (kind == report_kind::system_usage) {
    page += "<th>Date</th><th class=\"n\">On time</th></tr></thead>\n";
    return;
  }
  page += "<th>Program</th>";
  if (is_task_report(kind)) page += "<th>Arguments</th>";
  page +=
      "<th class=\"n\">Runs</th><th class=\"n\">Time</th><th class=\"n\">CPU time</th>"
      "<th class=\"n\">Failures</th><th class=\"n\">Peak memory</th><th class=\"n\">Share</th>"
      "</tr></thead>\n";
}

void append_entry_row(std::string& page, const char* program, const char* arguments,
                      std::uint32_t runs, hundredths time, double share, const run_costs& costs,
                      bool task) {
  page += "<tr>";
  append_text_cell(page, program);
  // Null arguments still get an empty cell; without it the numbers would move one column to the
  // left.
  if (task) append_text_cell(page, arguments != nullptr ? arguments : "");
  append_numbers(page, runs, time, share, costs);
  page += "</tr>\n";
}

void append_other_row(std::string& page, const std::string& label, std::uint32_t runs,
                      hundredths time, double share, const run_costs& costs, bool task) {
  page += "<tr class=\"other\"><td class=\"t\">";
  append_escaped_markup(page, label);
  page += "</td>";
  if (task) page += "<td class=\"t\"></td>";
  append_numbers(page, runs, time, share, costs);
  page += "</tr>\n";
}

// The words span the columns before Time, and four empty cells follow it: 3 + 1 + 4 = 8 for tasks,
// 2 + 1 + 4 = 7 for programs. The words are added as markup, unescaped.
void append_total_row(std::string& page, const char* words, hundredths time, bool task) {
  page +=
      "<tr class=\"total\"><td colspan=\"" + std::to_string(task ? 3 : 2) + "\">" + words + "</td>";
  append_duration_cell(page, time);
  page += "<td></td><td></td><td></td><td></td></tr>\n";
}

// Each block gets a tbody of its own, and its heading spans the full width of the table.
void append_block_heading(std::string& page, const std::string& heading, bool task) {
  page += "<tbody>\n<tr><th colspan=\"" + std::to_string(task ? 8 : 7) + "\">" + heading +
          "</th></tr>\n";
}

std::string day_heading(std::uint32_t day) {
  static const char* const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
  // The names start at Monday, so the weekday number must run from 0 for Monday to 6 for Sunday; 3
  // picks Thursday.
  return iso_date(day) + ", " + weekdays[weekday_from_days(days_since_1970(day))];
}

std::string month_heading(std::int64_t year, int month) {
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  // The 1 only completes the date for iso_date and is cut off again: 2024-03-01 becomes "2024-03,
  // March".
  std::string date = iso_date(civil_date{year, month, 1});
  date.resize(date.size() - 3);  // without the "-DD" of the day
  // Months count from 1, so 3 reads index 2; a month below 1 must not be passed.
  return date + ", " + months[(month - 1) % 12];
}

void append_duration_cell(std::string& page, hundredths time) {
  append_cell(page, format_duration(time));
}
