#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "reporter/read/master_log_reader.h"
#include "reporter/read/parsed_run.h"
#include "reporter/report/report_output.h"

/// What a daily report makes of each day's runs: a day block is the runs of one start date, as
/// day_window gathers them. A block is counted either run by run on the calling thread (the
/// alone calls), where several blocks may be held at once, each in a slot of its own, or
/// whole by count_apart, on a worker, into a tally of that worker's own.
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

  /// A new block counted run by run in `slot` (below day_window::most_held), a run of it,
  /// and its end, which writes the block of day number `day`.
  virtual void start_alone(int slot) = 0;
  virtual void add_alone(int slot, const parsed_run& run) = 0;
  virtual void end_alone(int slot, std::uint32_t day, report_output& out) = 0;

 protected:
  ~day_counter() = default;
};

/// One pass over the master log, each block written as soon as day_window shows it complete,
/// in the order of their first runs, so that what stands written when a later line turns out
/// invalid is every block held but the one of the last run, which the failure cut short.
/// Where the pass is read on the reader's workers and the output can make its parts apart,
/// the worker that parses a chunk counts the blocks that lie whole in it, and the calling
/// thread writes those that its own window gives the same runs; other whole blocks go to the
/// same workers as jobs, and all are written in their place. Otherwise, and once the blocks
/// held reach over too many batches, the calling thread counts alone. The output is the same
/// either way.
void count_days(master_log_reader& log, const pass_needs& needs, day_counter& days,
                report_output& out);
