#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
/// made apart (output_apart), to be written in its place later. A row is written into the
/// sink's room and kept; for a stream the kept lines wait in the sink until flush, or until
/// the room runs out, and go out in one write.
class line_sink {
 public:
  explicit line_sink(std::FILE* out) : out_(out) {}
  explicit line_sink(std::string& into) : into_(&into) {}
  line_sink(const line_sink&) = delete;
  line_sink& operator=(const line_sink&) = delete;
  ~line_sink() { flush(); }

  /// Room for `size` bytes after the lines kept; valid until the next call.
  char* room(std::size_t size) {
    if (size > capacity_ - kept_) make_room(size);
    return buffer_.get() + kept_;
  }
  /// Keeps what was written into the room up to `end`; a text that gathers takes it at once.
  void keep(const char* end) {
    kept_ = static_cast<std::size_t>(end - buffer_.get());
    if (into_ != nullptr) flush();
  }
  /// Writes a text after the lines kept.
  void write(std::string_view text) {
    flush();
    write_through(text.data(), text.size());
  }
  /// Writes the lines kept.
  void flush() {
    write_through(buffer_.get(), kept_);
    kept_ = 0;
  }
  /// The stream, null for a sink that gathers.
  std::FILE* stream() const { return out_; }

 private:
  void write_through(const char* text, std::size_t size) {
    if (size == 0) return;
    if (into_ != nullptr) {
      into_->append(text, size);
    } else {
      std::fwrite(text, 1, size, out_);
    }
  }
  void make_room(std::size_t size);

  std::FILE* out_ = nullptr;
  std::string* into_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t kept_ = 0;
};

/// An output that turns what the reports found into rows: one per entry, and one per day of
/// the system report with the day's on-time. The totals make no row; they are the sums.
class row_output : public report_output {
 public:
  explicit row_output(std::FILE* out) : out_(out) {}
  explicit row_output(std::string& into) : out_(into) {}

  void report_start(report_kind) override {}
  void entry(report_kind kind, const report_entry& entry) override;
  /// A row named "other (K tasks)" or "other (K programs)", without arguments.
  void other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) override;
  void overall_end(report_kind, hundredths, bool, std::uint32_t, std::uint32_t) override;
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind, std::uint32_t, hundredths) override;
  void report_end(report_kind) override;
  void system_day(std::uint32_t day, hundredths on_time) override;
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override;
  bool shows_run_facts() const override { return true; }
  void finish() override;
  void write_made_apart(std::string_view text) override { out_.write(text); }

 protected:
  /// Writes one row into the sink as soon as it is known.
  virtual void row(const export_row& row) = 0;

  /// The rows of a report or block go out together when it ends, so that standard output
  /// holds every whole block before a line found invalid, as the text reports' does.
  line_sink out_;

 private:
  std::string day_;  // the date of the daily reports' open day block
};
