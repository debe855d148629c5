#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "reporter/output/chart_data.h"
#include "reporter/output/html_days.h"
#include "reporter/output/html_page.h"
#include "reporter/output/html_spool.h"
#include "reporter/read/period.h"
#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

/// The reports as one HTML page: a heading that names the days it covers (page_heading) and
/// the page's contents, above a section for each report with its chart and its table. Each
/// section's table is put together in a temporary file as the report runs and its chart from
/// bounded summaries, so that the page takes no more memory for a long log; the page reaches `out`
/// whole at finish, so that a failure leaves nothing of it. html_output hands it the calls.
class html_page_builder : public report_output {
 public:
  /// The tables' rows in `order`, as the output before it hands them (ordered_output.h);
  /// their captions say it.
  html_page_builder(std::FILE* out, const report_period& period, row_order order = {})
      : out_(out), period_(period), order_(order) {}

  void report_start(report_kind kind) override;
  void entry(report_kind kind, const report_entry& entry) override;
  /// entry with the key of its label (html_labels::key_of), as a recording holds it.
  void keyed_entry(report_kind kind, const report_entry& entry, const label_key& key);
  void other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) override;
  void overall_end(report_kind kind, hundredths total, bool any_run, std::uint32_t first_day,
                   std::uint32_t last_day) override;
  void latest_day_known(report_kind kind, std::uint32_t day) override;
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind kind, std::uint32_t day, hundredths total) override;
  void report_end(report_kind kind) override;
  void system_day(std::uint32_t day, hundredths on_time) override;
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override;
  bool shows_run_facts() const override { return true; }
  void finish() override;

 private:
  // A row of an overall report.
  void overall_entry(report_kind kind, const report_entry& entry);
  // Appends the section of a report of days: the chart, the note and the table.
  void end_days_section(report_kind kind, const char* table_end);

  // Starts a report's section, which the contents then link to.
  void start_section(report_kind kind);

  std::FILE* out_;
  report_period period_;
  row_order order_;
  shown_days days_shown_;              // the days of every report so far, for the heading
  std::vector<report_kind> sections_;  // the reports on the page, in their order
  html_spool page_;                    // the sections written so far
  html_spool table_;                   // the table of the report under way
  top_bars_kept bars_{0};              // an overall report's bars with the most time
  std::unique_ptr<html_days> days_;    // a report of days under way
};
