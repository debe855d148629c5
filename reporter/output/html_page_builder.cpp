#include "reporter/output/html_page_builder.h"

#include "reporter/output/export_text.h"
#include "reporter/output/html_page.h"
#include "reporter/output/html_sections.h"
#include "reporter/output/svg_chart.h"

namespace {

// Bars of a chart of totals.
constexpr std::size_t kept_bars = 10;

bool is_overall(report_kind kind) {
  return kind == report_kind::overall_tasks || kind == report_kind::overall_programs;
}

}  // namespace

void html_page_builder::report_start(report_kind kind) {
  bars_ = top_bars_kept(kept_bars);
  days_.reset();
  if (is_overall(kind)) {
    append_table_head(table_.text(), kind, order_);
    table_.text() += "<tbody>\n";
  } else {
    days_ = std::make_unique<html_days>(kind, table_, order_);
  }
}

void html_page_builder::entry(report_kind kind, const report_entry& entry) {
  if (days_ != nullptr) {
    days_->entry(entry);
    return;
  }
  overall_entry(kind, entry);
}

void html_page_builder::keyed_entry(report_kind kind, const report_entry& entry,
                                    const label_key& key) {
  if (days_ != nullptr) {
    days_->entry(entry, key);
    return;
  }
  overall_entry(kind, entry);
}

void html_page_builder::overall_entry(report_kind kind, const report_entry& entry) {
  const bool task = is_task_report(kind);
  append_entry_row(table_.text(), entry.program_name, entry.argument_string, entry.run_count,
                   entry.time, entry.share, entry.costs, task);
  table_.settle();
  std::string label = entry.program_name;
  if (entry.argument_string != nullptr && *entry.argument_string != '\0') {
    label += std::string(" ") + entry.argument_string;
  }
  bars_.add(std::move(label), entry.time);
}

void html_page_builder::other_entry(report_kind kind, const report_entry& sum,
                                    std::uint32_t left_out) {
  const bool task = is_task_report(kind);
  append_other_row(table_.text(), other_label(left_out, task ? "tasks" : "programs"), sum.run_count,
                   sum.time, sum.share, sum.costs, task);
  table_.settle();
  bars_.add_rest(left_out, sum.time);
}

void html_page_builder::overall_end(report_kind kind, hundredths total, bool any_run,
                                    std::uint32_t first_day, std::uint32_t last_day) {
  const bool task = is_task_report(kind);
  if (any_run) {
    days_shown_.add(first_day);
    days_shown_.add(last_day);
  }
  start_section(kind);
  std::string& page = page_.text();
  page += horizontal_bar_chart(task ? "Tasks with the most time" : "Programs with the most time",
                               bars_.bars(task ? "tasks" : "programs"));
  table_.move_to(page_);
  page_.text() += "</tbody>\n<tfoot>\n";
  append_total_row(page_.text(), "Total time", total, task);
  page_.text() += "</tfoot>\n</table>\n<p class=\"note\">";
  page_.text() += any_run ? "Report starts on " + iso_date(first_day) + " and ends on " +
                                iso_date(last_day) + "."
                          : std::string("No runs.");
  page_.text() += "</p>\n</section>\n";
  page_.settle();
}

void html_page_builder::latest_day_known(report_kind, std::uint32_t day) {
  days_->expect_latest(day);
}

void html_page_builder::day_start(report_kind, std::uint32_t day) {
  days_shown_.add(day);
  days_->day_start(day);
}

void html_page_builder::day_end(report_kind, std::uint32_t, hundredths total) {
  days_->day_end(total);
}

void html_page_builder::end_days_section(report_kind kind, const char* table_end) {
  days_->finish();
  start_section(kind);
  std::string& page = page_.text();
  page += stacked_column_chart(days_->chart());
  const std::string note = days_->note();
  if (!note.empty()) {
    page += "<p class=\"note\">";
    append_escaped_markup(page, note);
    page += "</p>\n";
  }
  append_table_head(page, kind, order_);
  if (kind == report_kind::system_usage) page += "<tbody>\n";
  table_.move_to(page_);
  page_.text() += table_end;
}

void html_page_builder::report_end(report_kind kind) {
  end_days_section(kind, "</table>\n");
  if (!days_->any_day()) page_.text() += "<p class=\"note\">No runs.</p>\n";
  page_.text() += "</section>\n";
  page_.settle();
  days_.reset();
}

void html_page_builder::system_day(std::uint32_t day, hundredths on_time) {
  days_shown_.add(day);
  days_->system_day(day, on_time);
}

void html_page_builder::system_end(bool day_opened, std::uint32_t last_day,
                                   hundredths last_day_time, hundredths total) {
  if (day_opened) system_day(last_day, last_day_time);
  std::string table_end = "</tbody>\n<tfoot>\n<tr class=\"total\"><td>Total system usage</td>";
  append_duration_cell(table_end, total);
  table_end += "</tr>\n</tfoot>\n</table>\n";
  end_days_section(report_kind::system_usage, table_end.c_str());
  if (!days_->any_day()) page_.text() += "<p class=\"note\">No intervals.</p>\n";
  page_.text() += "</section>\n";
  page_.settle();
  days_.reset();
}

void html_page_builder::start_section(report_kind kind) {
  sections_.push_back(kind);
  append_section_start(page_.text(), kind);
}

void html_page_builder::finish() {
  std::string start = html_page_start(page_heading(period_, days_shown_));
  append_contents(start, sections_);
  std::fwrite(start.data(), 1, start.size(), out_);
  page_.write_to(out_);
  const std::string end = html_page_end();
  std::fwrite(end.data(), 1, end.size(), out_);
}
