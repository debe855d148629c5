#pragma once

#include <string>
#include <string_view>

#include "reporter/report/report_output.h"

class html_page_builder;

// The page's parts made apart: the reports that count on several threads hand their calls to
// a recording, and the page replays them in their place, so that it puts its days together
// in the order one thread gives them. The page's own calls are recorded the same way while
// a thread of its own puts it together (html_replay_thread).

/// An output that appends each call it is handed, as bytes, to a text.
class html_recording : public report_output {
 public:
  explicit html_recording(std::string& into) : into_(into) {}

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

 private:
  std::string& into_;
};

/// Makes the calls that a recording took, in their order, on `out`.
void replay_recording(std::string_view recorded, report_output& out);
/// The same on the page, which takes the keys of the rows' labels that the recording worked out.
void replay_recording(std::string_view recorded, html_page_builder& page);
