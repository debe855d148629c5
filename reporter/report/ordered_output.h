#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

/// An output before another that puts the entries of each overall report and day block in
/// the order asked for and keeps the first `top` of them, handing the sum of the rest to
/// other_entry. The totals are passed on as the report gives them, over every entry. The
/// entries are held until their report's or block's end, while the names they point to are.
class ordered_output final : public report_output {
 public:
  /// `cut_day_blocks` false leaves the day blocks whole (in their order), for an output that
  /// cuts them itself.
  ordered_output(report_output& out, row_order order, bool cut_day_blocks = true)
      : out_(out), order_(order), cut_day_blocks_(cut_day_blocks) {}
  /// The same before an output it owns.
  ordered_output(std::unique_ptr<report_output> owned, row_order order, bool cut_day_blocks)
      : owned_(std::move(owned)), out_(*owned_), order_(order), cut_day_blocks_(cut_day_blocks) {}

  void report_start(report_kind kind) override;
  void entry(report_kind kind, const report_entry& entry) override;
  void overall_end(report_kind kind, hundredths total, bool any_run, std::uint32_t first_day,
                   std::uint32_t last_day) override;
  void latest_day_known(report_kind kind, std::uint32_t day) override;
  void day_start(report_kind kind, std::uint32_t day) override;
  void day_end(report_kind kind, std::uint32_t day, hundredths total) override;
  void report_end(report_kind kind) override;
  void system_day(std::uint32_t day, hundredths on_time) override;
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override;
  bool shows_run_facts() const override { return out_.shows_run_facts(); }
  void finish() override;
  void settle_before_failure() override { out_.settle_before_failure(); }
  std::unique_ptr<report_output> output_apart(std::string& into) const override;
  void write_made_apart(std::string_view text) override;

 private:
  // Hands the held entries on in order, cut at the top, with the sum of the rest.
  void pass_on(report_kind kind, hundredths total, bool daily);

  std::unique_ptr<report_output> owned_;  // the output made apart that out_ is, if owned
  report_output& out_;
  row_order order_;
  bool cut_day_blocks_;
  std::vector<report_entry> held_;
};
