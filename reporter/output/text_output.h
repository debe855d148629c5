#pragma once

#include "reporter/output/report_text.h"
#include "reporter/report/report_output.h"

/// The classic text of the reports, written to standard output. Each heading, entry block,
/// day block and closing is written whole when it is complete, so that what stands on
/// standard output when a later line of a log turns out invalid is every block before it.
class text_output final : public report_output {
 public:
  /// Text for `file` (standard output).
  explicit text_output(std::FILE* file) : out_(file) {}
  /// Text appended to `kept`, which must outlive it.
  explicit text_output(std::string& kept) : out_(kept) {}

  void report_start(report_kind kind) override;
  void entry(report_kind kind, const report_entry& entry) override;
  void overall_end(report_kind kind, hundredths total, bool any_run, std::uint32_t first_day,
                   std::uint32_t last_day) override;
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind kind, std::uint32_t day, hundredths total) override;
  void report_end(report_kind kind) override;
  void system_day(std::uint32_t day, hundredths on_time) override;
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override;
  std::unique_ptr<report_output> output_apart(std::string& into) const override;
  void write_made_apart(std::string_view text) override;

 private:
  report_text out_;
};
