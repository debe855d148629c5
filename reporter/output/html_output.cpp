#include "reporter/output/html_output.h"

#include "reporter/output/html_page.h"

// Every call of a report comes after its report_start.
html_report& html_output::current() { return reports_.back(); }

void html_output::report_start(report_kind kind) {
  reports_.emplace_back();
  reports_.back().kind = kind;
}

void html_output::entry(report_kind, const report_entry& entry) {
  html_report& report = current();
  html_entry copy;
  copy.program = entry.program_name;
  if (entry.argument_string != nullptr) copy.arguments = entry.argument_string;
  copy.runs = entry.run_count;
  copy.seconds = entry.seconds;
  copy.share = entry.share;
  // A daily report's entries come inside a day block, an overall report's outside any.
  if (report.days.empty()) {
    report.entries.push_back(std::move(copy));
  } else {
    report.days.back().entries.push_back(std::move(copy));
  }
}

void html_output::overall_end(report_kind, double total, bool any_run, std::uint32_t first_day,
                              std::uint32_t last_day) {
  html_report& report = current();
  report.total = total;
  report.any_run = any_run;
  report.first_day = first_day;
  report.last_day = last_day;
}

void html_output::day_start(report_kind, std::uint32_t day) {
  current().days.push_back({day, {}, 0.0});
}

void html_output::day_end(report_kind, std::uint32_t, double total) {
  html_report& report = current();
  if (!report.days.empty()) report.days.back().total = total;
}

void html_output::system_day(std::uint32_t day, double seconds) {
  current().days.push_back({day, {}, seconds});
}

void html_output::system_end(bool day_opened, std::uint32_t last_day, double last_day_seconds,
                             double total) {
  if (day_opened) system_day(last_day, last_day_seconds);
  current().total = total;
}

void html_output::finish() {
  std::string page = html_page_start(heading_);
  for (const html_report& report : reports_) append_report_section(page, report);
  page += html_page_end();
  std::fwrite(page.data(), 1, page.size(), out_);
}
