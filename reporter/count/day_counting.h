#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "reporter/count/calendar.h"
#include "reporter/count/day_window.h"
#include "reporter/read/logged_reading.h"
#include "reporter/read/master_log_reader.h"
#include "reporter/read/parsed_run.h"
#include "reporter/report/report_output.h"

/// The date of the runs being gathered, as the start readings hold it.
struct open_day {
  bool none = true;  ///< no run read yet; a flag, since a damaged line may hold any day number
  std::int16_t day = 0;
  std::int16_t month = 0;
  std::int16_t year = 0;

  bool holds(const logged_reading& reading) const {
    return reading.day == day && reading.month == month && reading.year == year;
  }
  void take(const logged_reading& reading) {
    none = false;
    day = reading.day;
    month = reading.month;
    year = reading.year;
  }
  std::uint32_t number() const { return day_number(month, day, year); }
};

/// Runs that follow one another in one chunk of the log, as its threads parsed them.
struct run_stretch {
  const parsed_run* first;
  const parsed_run* end;
};

/// Visits the runs of `count` stretches in log order, as long as `visit` gives true; false
/// when it gave false.
template <typename Visit>
bool for_each_run(const run_stretch* stretches, std::size_t count, Visit visit) {
  for (std::size_t s = 0; s < count; ++s) {
    for (const parsed_run* run = stretches[s].first; run != stretches[s].end; ++run) {
      if (!visit(*run)) return false;
    }
  }
  return true;
}

/// What a daily report makes of each day's runs: a day block is the runs of one start date, as
/// day_window gathers them. A day is counted either run by run on the calling thread (the
/// `alone` calls), where several blocks may be held at once, each in a slot of its own, or
/// whole by count_day, on any thread, from runs that the reader's threads keep for it, with a
/// tally of that thread's own.
class day_counting {
 public:
  /// Room to count a day in, used by one thread at a time.
  class tally {
   public:
    virtual ~tally() = default;
  };
  virtual std::unique_ptr<tally> make_tally() const = 0;

  /// Counts the runs of day number `day` into `room` and writes the day's block to `out`;
  /// false, with nothing written, when the day needs what only the alone calls may change (a
  /// program that the table does not hold). Several threads may count days at once; no alone
  /// call and no prepare_days_apart is made meanwhile.
  virtual bool count_day(tally& room, std::uint32_t day, const run_stretch* stretches,
                         std::size_t stretch_count, report_output& out) const = 0;
  /// Before days are counted by count_day: at the start and after alone calls.
  virtual void prepare_days_apart() {}

  /// A new block counted run by run in `slot` (below day_window::most_held), a run of it,
  /// and its end, which writes the block of day number `day`.
  virtual void start_alone(int slot) = 0;
  virtual void add_alone(int slot, const parsed_run& run) = 0;
  virtual void end_alone(int slot, std::uint32_t day, report_output& out) = 0;

 protected:
  ~day_counting() = default;
};

/// The blocks of a pass counted alone: the slot that the runs of the date at hand go to, and
/// each block written as soon as day_window shows it complete. A new date is rare, so its
/// work stays out of the loop over the runs.
template <typename counting>
class days_alone {
 public:
  days_alone(counting& days, report_output& out) : days_(days), out_(out) {}

  void add(const parsed_run& run, const logged_reading& start) {
    if (last_.none || !last_.holds(start)) new_date(start);
    days_.add_alone(slot_, run);
  }
  /// At the end of the pass.
  [[gnu::noinline]] void finish() {
    window_.finish();
    write_completed();
  }
  /// At a failure: the block of the last run is cut short and not written.
  [[gnu::noinline]] void stop() {
    window_.stop();
    write_completed();
  }

 private:
  [[gnu::noinline]] void new_date(const logged_reading& start) {
    last_.take(start);
    const day_window::placement placed = window_.place(last_.number());
    write_completed();
    if (placed.opened) days_.start_alone(placed.slot);
    slot_ = placed.slot;
  }
  void write_completed() {
    for (const day_window::block& block : window_.completed()) {
      days_.end_alone(block.slot, block.day, out_);
    }
  }

  counting& days_;
  report_output& out_;
  day_window window_;
  open_day last_;  ///< the date of the last run, as its reading holds it
  int slot_ = 0;
};

/// The rest of a pass over the opened master log, counted alone (days_alone), so that what
/// stands written when a later line turns out invalid is every block before it: at a failure
/// the blocks held are written but the one of the last run, which the failure cut short. The
/// runs come with the keys that `keys` names.
template <master_log_reader::keys_needed keys = master_log_reader::keys_needed::task_and_program,
          typename counting>
void count_days_alone(master_log_reader& log, counting& days, report_output& out) {
  days_alone<counting> blocks(days, out);
  try {
    log.count_runs<keys>(
        [&blocks](const parsed_run& run, const logged_reading& start) { blocks.add(run, start); });
  } catch (...) {
    blocks.stop();
    throw;
  }
  blocks.finish();
}
