#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "reporter/read/master_log_reader.h"
#include "reporter/read/parsed_run.h"
#include "reporter/report/report_output.h"

/// What a daily report makes of each day's runs: a day is the runs that follow one another
/// with the same start date. A day is counted either run by run on the calling thread (the
/// alone calls), or whole by count_apart, on a worker, into a tally of that worker's own.
class day_counter {
 public:
  /// Room to count days in, used by one thread at a time.
  class tally {
   public:
    virtual ~tally() = default;
  };
  virtual std::unique_ptr<tally> make_tally() const = 0;

  /// Counts a day's runs into `room` and writes the day's block to `out`; false, with
  /// nothing written, when the day needs what only the alone calls may change (a program
  /// that the table does not hold). Several workers may count days at once; no alone call
  /// and no prepare_apart is made meanwhile.
  virtual bool count_apart(tally& room, std::uint32_t day, std::span<const parsed_run* const> runs,
                           report_output& out) const = 0;
  /// Before days are counted apart: at the start of a pass and after alone calls.
  virtual void prepare_apart() {}

  /// A run of the day counted on the calling thread, and the end of that day, which writes
  /// its block.
  virtual void add_alone(const parsed_run& run) = 0;
  virtual void end_alone(std::uint32_t day, report_output& out) = 0;

 protected:
  ~day_counter() = default;
};

/// One pass over the master log, each day's block written in log order as soon as the next
/// day's first run shows the day complete, so that what stands written when a later line
/// turns out invalid is every block before that line's day. Where the pass is read on the
/// reader's workers and the output can make its parts apart, whole days go to the same
/// workers and their blocks are written in their place; otherwise, and for a day too long
/// to hold, the calling thread counts alone. The output is the same either way.
void count_days(master_log_reader& log, const pass_needs& needs, day_counter& days,
                report_output& out);
