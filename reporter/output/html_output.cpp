#include "reporter/output/html_output.h"

#include <system_error>

void html_output::report_start(report_kind kind) {
  target().report_start(kind);
  hand_when_full();
}

void html_output::entry(report_kind kind, const report_entry& entry) {
  target().entry(kind, entry);
  hand_when_full();
}

void html_output::other_entry(report_kind kind, const report_entry& sum, std::uint32_t left_out) {
  target().other_entry(kind, sum, left_out);
  hand_when_full();
}

void html_output::overall_end(report_kind kind, hundredths total, bool any_run,
                              std::uint32_t first_day, std::uint32_t last_day) {
  target().overall_end(kind, total, any_run, first_day, last_day);
  hand_when_full();
}

void html_output::latest_day_known(report_kind kind, std::uint32_t day) {
  target().latest_day_known(kind, day);
  hand_when_full();
}

void html_output::day_start(report_kind kind, std::uint32_t day) {
  target().day_start(kind, day);
  hand_when_full();
}

void html_output::day_end(report_kind kind, std::uint32_t day, hundredths total) {
  target().day_end(kind, day, total);
  hand_when_full();
}

void html_output::report_end(report_kind kind) {
  target().report_end(kind);
  hand_when_full();
}

void html_output::system_day(std::uint32_t day, hundredths on_time) {
  target().system_day(day, on_time);
  hand_when_full();
}

void html_output::system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                             hundredths total) {
  target().system_end(day_opened, last_day, last_day_time, total);
  hand_when_full();
}

void html_output::hand_calls() {
  replaying_->hand(calls_);
  calls_.reserve(html_replay_thread::hand_bytes);
}

void html_output::finish_replay() {
  if (!replaying_) return;
  const std::unique_ptr<html_replay_thread> replaying = std::move(replaying_);
  if (!calls_.empty()) replaying->hand(calls_);
  replaying->finish();
}

void html_output::finish() {
  finish_replay();
  page_.finish();
}

// The page is not finished: the failure ends the run either way.
void html_output::settle_before_failure() { finish_replay(); }

std::unique_ptr<report_output> html_output::output_apart(std::string& into) const {
  return std::make_unique<html_recording>(into);
}

void html_output::write_made_apart(std::string_view text) {
  if (!replaying_) {
    // Where no thread can be started, the page replays the parts itself.
    try {
      replaying_ = std::make_unique<html_replay_thread>(page_);
    } catch (const std::system_error&) {
      replay_recording(text, page_);
      return;
    }
  }
  if (text.size() < html_replay_thread::hand_bytes) {
    calls_ += text;
    hand_when_full();
    return;
  }
  // A long part goes on its own, in a copy of its size.
  if (!calls_.empty()) hand_calls();
  std::string part(text);
  replaying_->hand(part);
}
