#include "reporter/output/html_sections.h"

#include "reporter/count/calendar.h"
#include "reporter/output/chart_data.h"
#include "reporter/output/export_text.h"
#include "reporter/output/number_text.h"
#include "reporter/output/svg_chart.h"

namespace {

// Bars of a chart of totals, series of a chart by date.
constexpr std::size_t kept_bars = 10;
constexpr std::size_t kept_series = 8;

const char* title_of(report_kind kind) {
  switch (kind) {
    case report_kind::overall_tasks: return "Total task usage";
    case report_kind::daily_tasks: return "Daily task usage";
    case report_kind::overall_programs: return "Total program usage";
    case report_kind::daily_programs: return "Daily program usage";
    case report_kind::system_usage: return "System usage totals";
  }
  return "";
}

bool is_task_report(report_kind kind) {
  return kind == report_kind::overall_tasks || kind == report_kind::daily_tasks;
}

// A task as one label: the program, a blank and the arguments when there are any.
std::string label_of(const html_entry& entry) {
  return entry.arguments.empty() ? entry.program : entry.program + " " + entry.arguments;
}

// The date and its weekday, as a daily block's heading shows it.
std::string day_heading(std::uint32_t day) {
  static const char* const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                         "Friday", "Saturday", "Sunday"};
  return iso_date(day) + ", " + weekdays[weekday_from_days(days_since_1970(day))];
}

std::string cell(const std::string& markup, const char* kind = "n") {
  return std::string("<td class=\"") + kind + "\">" + markup + "</td>";
}

std::string text_cell(const std::string& text) {
  std::string markup;
  append_markup(markup, text.c_str());
  return cell(markup, "t");
}

std::string share_cell(double share) {
  std::string text;
  append_fixed(text, share, 3);
  return cell(text + "%");
}

std::string table_head(bool task) {
  return std::string("<table>\n<thead><tr><th>Program</th>") + (task ? "<th>Arguments</th>" : "") +
         "<th class=\"n\">Runs</th><th class=\"n\">Time</th><th class=\"n\">Share</th></tr>"
         "</thead>\n";
}

void append_entry_row(std::string& page, const html_entry& entry, bool task) {
  page += "<tr>" + text_cell(entry.program);
  if (task) page += text_cell(entry.arguments);
  page += cell(std::to_string(entry.runs)) + cell(format_duration(entry.seconds)) +
          share_cell(entry.share) + "</tr>\n";
}

// A total row: the words under the name columns, the duration under Time.
void append_total_row(std::string& page, const char* words, double seconds, bool task) {
  page += "<tr class=\"total\"><td colspan=\"" + std::to_string(task ? 3 : 2) + "\">" + words +
          "</td>" + cell(format_duration(seconds)) + "<td></td></tr>\n";
}

void append_overall(std::string& page, const html_report& report) {
  const bool task = is_task_report(report.kind);
  std::vector<chart_bar> bars;
  for (const html_entry& entry : report.entries) bars.push_back({label_of(entry), entry.seconds});
  page += horizontal_bar_chart(task ? "Tasks with the most time" : "Programs with the most time",
                               top_bars(std::move(bars), kept_bars, task ? "tasks" : "programs"));
  page += table_head(task) + "<tbody>\n";
  for (const html_entry& entry : report.entries) append_entry_row(page, entry, task);
  page += "</tbody>\n<tfoot>\n";
  append_total_row(page, "Total time", report.total, task);
  page += "</tfoot>\n</table>\n<p class=\"note\">";
  page += report.any_run ? "Report starts on " + iso_date(report.first_day) + " and ends on " +
                               iso_date(report.last_day) + "."
                         : std::string("No runs.");
  page += "</p>\n";
}

void append_daily(std::string& page, const html_report& report) {
  const bool task = is_task_report(report.kind);
  std::vector<day_amount> amounts;
  for (const html_day& day : report.days) {
    for (const html_entry& entry : day.entries) {
      amounts.push_back({day.day, label_of(entry), entry.seconds});
    }
  }
  page += stacked_column_chart(columns_by_date(task ? "Time by task" : "Time by program", amounts,
                                               kept_series, task ? "tasks" : "programs"));
  page += table_head(task);
  for (const html_day& day : report.days) {
    page += "<tbody>\n<tr><th colspan=\"" + std::to_string(task ? 5 : 4) + "\">" +
            day_heading(day.day) + "</th></tr>\n";
    for (const html_entry& entry : day.entries) append_entry_row(page, entry, task);
    append_total_row(page, "Total usage", day.total, task);
    page += "</tbody>\n";
  }
  page += "</table>\n";
  if (report.days.empty()) page += "<p class=\"note\">No runs.</p>\n";
}

void append_system(std::string& page, const html_report& report) {
  std::vector<day_amount> amounts;
  for (const html_day& day : report.days) amounts.push_back({day.day, "on-time", day.total});
  page += stacked_column_chart(columns_by_date("System on-time", amounts, 1, "series"));
  page += "<table>\n<thead><tr><th>Date</th><th class=\"n\">On time</th></tr></thead>\n<tbody>\n";
  for (const html_day& day : report.days) {
    page +=
        "<tr><td>" + day_heading(day.day) + "</td>" + cell(format_duration(day.total)) + "</tr>\n";
  }
  page += "</tbody>\n<tfoot>\n<tr class=\"total\"><td>Total system usage</td>" +
          cell(format_duration(report.total)) + "</tr>\n</tfoot>\n</table>\n";
  if (report.days.empty()) page += "<p class=\"note\">No intervals.</p>\n";
}

}  // namespace

void append_report_section(std::string& page, const html_report& report) {
  page += "<section>\n<h2>";
  page += title_of(report.kind);
  page += "</h2>\n";
  switch (report.kind) {
    case report_kind::overall_tasks:
    case report_kind::overall_programs: append_overall(page, report); break;
    case report_kind::daily_tasks:
    case report_kind::daily_programs: append_daily(page, report); break;
    case report_kind::system_usage: append_system(page, report); break;
  }
  page += "</section>\n";
}
