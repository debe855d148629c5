#include "reporter/report/ordered_output.h"

#include <algorithm>
#include <limits>

#include "reporter/count/report_shares.h"

void ordered_output::report_start(report_kind kind) {
  held_.clear();
  out_.report_start(kind);
}

void ordered_output::entry(report_kind kind, const report_entry& entry) {
  if (!order_.changes_rows()) {
    out_.entry(kind, entry);
    return;
  }
  held_.push_back(entry);
}

void ordered_output::pass_on(report_kind kind, hundredths total, bool daily) {
  if (order_.sort != row_sort::classic) {
    std::stable_sort(held_.begin(), held_.end(),
                     [this](const report_entry& a, const report_entry& b) {
                       return entry_before(order_.sort, a, b);
                     });
  }
  const bool cut = order_.top != 0 && held_.size() > order_.top && (!daily || cut_day_blocks_);
  const std::size_t shown = cut ? order_.top : held_.size();
  for (std::size_t i = 0; i < shown; ++i) out_.entry(kind, held_[i]);
  if (cut) {
    std::uint64_t runs = 0;
    report_entry other;
    for (std::size_t i = shown; i < held_.size(); ++i) {
      runs += held_[i].run_count;
      other.time += held_[i].time;
      other.costs.add(held_[i].costs);
    }
    other.run_count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(runs, std::numeric_limits<std::uint32_t>::max()));
    other.share = daily ? daily_share(other.time, total) : overall_share(other.time, total);
    out_.other_entry(kind, other, static_cast<std::uint32_t>(held_.size() - shown));
  }
  held_.clear();
}

void ordered_output::overall_end(report_kind kind, hundredths total, bool any_run,
                                 std::uint32_t first_day, std::uint32_t last_day) {
  pass_on(kind, total, false);
  out_.overall_end(kind, total, any_run, first_day, last_day);
}

void ordered_output::latest_day_known(report_kind kind, std::uint32_t day) {
  out_.latest_day_known(kind, day);
}

void ordered_output::day_start(report_kind kind, std::uint32_t day) {
  held_.clear();
  out_.day_start(kind, day);
}

void ordered_output::day_end(report_kind kind, std::uint32_t day, hundredths total) {
  pass_on(kind, total, true);
  out_.day_end(kind, day, total);
}

void ordered_output::report_end(report_kind kind) { out_.report_end(kind); }

void ordered_output::system_day(std::uint32_t day, hundredths on_time) {
  out_.system_day(day, on_time);
}

void ordered_output::system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                                hundredths total) {
  out_.system_end(day_opened, last_day, last_day_time, total);
}

void ordered_output::finish() { out_.finish(); }

std::unique_ptr<report_output> ordered_output::output_apart(std::string& into) const {
  std::unique_ptr<report_output> apart = out_.output_apart(into);
  if (apart == nullptr) return nullptr;
  return std::make_unique<ordered_output>(std::move(apart), order_, cut_day_blocks_);
}

void ordered_output::write_made_apart(std::string_view text) { out_.write_made_apart(text); }
