#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "reporter/output/html_sections.h"
#include "reporter/report/report_output.h"

/// The reports as one HTML page: gathers what they found and writes the page at finish,
/// the heading given (such as the period) above a section for each report with its chart
/// and its table.
class html_output : public report_output {
 public:
  html_output(std::FILE* out, std::string heading) : out_(out), heading_(std::move(heading)) {}

  void report_start(report_kind kind) override;
  void entry(report_kind kind, const report_entry& entry) override;
  void overall_end(report_kind kind, double total, bool any_run, std::uint32_t first_day,
                   std::uint32_t last_day) override;
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind kind, std::uint32_t day, double total) override;
  void report_end(report_kind) override {}
  void system_day(std::uint32_t day, double seconds) override;
  void system_end(bool day_opened, std::uint32_t last_day, double last_day_seconds,
                  double total) override;
  void finish() override;

 private:
  // The report that report_start began last.
  html_report& current();

  std::FILE* out_;
  std::string heading_;
  std::vector<html_report> reports_;
};
