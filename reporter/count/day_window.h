#pragma once

#include <array>
#include <cstdint>
#include <span>

/// Which day block of a daily report each run goes to, so that a date is printed once
/// although its runs come apart in the log (a run that began before midnight is logged after
/// the next day's runs). A run whose start day is at most `window_days` before the latest
/// start day placed so far goes to that day's block, wherever it comes; a run of an older day
/// starts a block of its own, which the runs of that day take as long as they follow one
/// another. Blocks complete in the order of their first run, and only a few are held at once:
/// those of the days from `window_days` before the first held block's day to `window_days`
/// after it, or the one block of an older day.
///
/// Each held block has a slot, a number below `most_held`, for the caller to keep its counts
/// in; a slot is free again once its block is complete.
class day_window {
 public:
  static constexpr int window_days = 7;
  static constexpr int most_held = 2 * window_days + 1;

  /// A held block: its day number (calendar.h) and its slot.
  struct block {
    std::uint32_t day;
    int slot;
  };

  /// Where a run goes.
  struct placement {
    int slot;
    bool opened;  ///< a new block: its slot is to be emptied before the run is counted in it
  };

  /// The block of a run that started on day number `day`; numbers from 2^31 on are the days
  /// before 1900, and come before every other. The blocks that the run shows complete are
  /// then in completed(): they are to be printed before the run is counted, since the run's
  /// block may take the slot of one of them.
  placement place(std::uint32_t day);
  /// At the end of the pass: every held block is complete.
  void finish();
  /// At a failure that ends the pass: every held block is complete but the block of the last
  /// run placed, which the failure cut short and which is dropped.
  void stop();

  /// The blocks that the last call completed, in the order of their first run.
  std::span<const block> completed() const { return {completed_.data(), completed_count_}; }

 private:
  struct held_block {
    std::int64_t day;  ///< as a signed number, so that the days before 1900 come first
    block place;
    bool older;  ///< a day older than the window: it takes only the runs that follow at once
  };

  void complete_first();
  void remove(int position);
  int free_slot() const;

  std::array<held_block, most_held> held_{};  ///< in the order of their first run
  int held_count_ = 0;
  int last_ = -1;  ///< the held block of the last run placed, or -1
  std::int64_t latest_ = 0;
  bool any_ = false;  ///< a run was placed, so latest_ holds a day
  std::array<bool, most_held> slot_used_{};
  std::array<block, most_held> completed_{};
  std::size_t completed_count_ = 0;
};
