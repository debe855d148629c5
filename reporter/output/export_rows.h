#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "reporter/report/report_output.h"

/// One row of the CSV and JSON outputs. A null text or an empty number is a field that
/// the row does not have.
struct export_row {
  const char* report = nullptr;     ///< OT, DT, OP, DP or SY
  const char* date = nullptr;       ///< YYYY-MM-DD; null in the overall reports
  const char* program = nullptr;    ///< null in the system report
  const char* arguments = nullptr;  ///< null but in the task reports
  std::optional<std::uint32_t> runs;
  hundredths time;
  std::optional<double> share;
  /// The costs of the runs; null in the system report.
  const run_costs* costs = nullptr;
};

/// Where the lines of a row output go: a stream, or a text that gathers the lines of a part
/// made apart (output_apart), to be written in its place later.
class line_sink {
 public:
  explicit line_sink(std::FILE* out) : out_(out) {}
  explicit line_sink(std::string& into) : into_(&into) {}

  void write(const std::string& line) const {
    if (into_ != nullptr) {
      into_->append(line);
    } else {
      std::fwrite(line.data(), 1, line.size(), out_);
    }
  }
  /// The stream, null for a sink that gathers.
  std::FILE* stream() const { return out_; }

 private:
  std::FILE* out_ = nullptr;
  std::string* into_ = nullptr;
};

/// An output that turns what the reports found into rows: one per entry, and one per day of
/// the system report with the day's on-time. The totals make no row; they are the sums.
class row_output : public report_output {
 public:
  void report_start(report_kind) override {}
  void entry(report_kind kind, const report_entry& entry) override;
  /// A row named "other (K tasks)" or "other (K programs)", without arguments.
  void other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) override;
  void overall_end(report_kind, hundredths, bool, std::uint32_t, std::uint32_t) override {}
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind, std::uint32_t, hundredths) override {}
  void report_end(report_kind) override {}
  void system_day(std::uint32_t day, hundredths on_time) override;
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override;
  bool shows_run_facts() const override { return true; }

 protected:
  /// Writes one row as soon as it is known.
  virtual void row(const export_row& row) = 0;

 private:
  std::string day_;  // the date of the daily reports' open day block
};
