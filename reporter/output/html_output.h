#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "reporter/output/html_page_builder.h"
#include "reporter/output/html_recording.h"
#include "reporter/output/html_replay_thread.h"
#include "reporter/read/period.h"
#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

/// The reports as one HTML page (html_page_builder), which reaches `out` whole at finish.
/// Its parts can be made apart, as recordings of their calls. Once the first of them comes,
/// the page is put together on a thread of its own: the calls made here from then on are
/// recorded too and replayed there in their order, so that the thread that reads the log
/// and hands out its days does not wait for the page.
class html_output : public report_output {
 public:
  /// The tables' rows in `order`, as the output before it hands them (ordered_output.h);
  /// their captions say it.
  html_output(std::FILE* out, const report_period& period, row_order order = {})
      : page_(out, period, order) {}

  void report_start(report_kind kind) override;
  void entry(report_kind kind, const report_entry& entry) override;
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
  void settle_before_failure() override;
  /// The page's parts can be made apart: a recording of the calls, replayed in their place.
  std::unique_ptr<report_output> output_apart(std::string& into) const override;
  void write_made_apart(std::string_view text) override;

 private:
  // Where a call goes: the page, or the recording of the calls for its thread.
  report_output& target() { return replaying_ ? static_cast<report_output&>(recording_) : page_; }
  // Hands the calls recorded to the page's thread once there are enough of them.
  void hand_when_full() {
    if (replaying_ && calls_.size() >= html_replay_thread::hand_bytes) hand_calls();
  }
  void hand_calls();
  // Replays the calls not yet replayed and ends the page's thread; throws what ended a
  // replay.
  void finish_replay();

  html_page_builder page_;
  std::string calls_;  // recorded, not yet handed to the page's thread
  html_recording recording_{calls_};
  std::unique_ptr<html_replay_thread> replaying_;  // null: the calls go to the page here
};
