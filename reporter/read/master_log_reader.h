#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <future>
#include <memory>
#include <string>

#include "reporter/read/chunk_work.h"
#include "reporter/read/log_chunk.h"
#include "reporter/read/parse_loop.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/period.h"
#include "reporter/read/reading_settings.h"
#include "reporter/read/run_batch.h"
#include "reporter/read/work_pool.h"

/// The master log, read pass by pass in chunks and handed out as ordered batches of parsed
/// runs. The chunks are parsed on a pool of threads while the caller takes the batches of
/// those before; with one thread the caller reads and parses them itself, by the same code,
/// and each_run hands the runs on as they are parsed rather than kept in a batch.
/// The batches, their order, the line numbers and the errors are the same for every count of
/// threads and size of chunk. It keeps the smallest and largest start day of every run handed
/// out over all its passes, and closes itself when destroyed. The reader knows nothing of
/// what its runs are used for.
class master_log_reader {
 public:
  /// A reader with the settings of the machine and the environment.
  explicit master_log_reader(std::string path);
  master_log_reader(std::string path, const reading_settings& settings);
  ~master_log_reader();
  master_log_reader(const master_log_reader&) = delete;
  master_log_reader& operator=(const master_log_reader&) = delete;

  /// Hands out from now on only the runs whose start date lies in the period; the others
  /// are read and checked all the same, and count for the line numbers but not for the day
  /// span.
  void select(const report_period& period);
  /// From now on passes over the lines that are not valid run records, counting them, in
  /// place of ending the pass at the first.
  void skip_invalid_lines() { rules_.skip_invalid = true; }

  /// Opens the log from its start for a pass that reads what `needs` asks of each run, and
  /// restarts the line count; throws fatal_error when the log cannot be opened. A pass read
  /// on threads has `work` (if any) done on each chunk's runs by the thread that parsed them,
  /// until the pass is closed; its batches hand out what it made.
  void open(const pass_needs& needs = {}, chunk_work* work = nullptr);
  /// Whether a pass opened now would be read on threads, unless the system starts none.
  bool reads_on_threads() const;
  /// Threads in all that may read a pass, the calling one included.
  int threads() const { return settings_.threads; }
  /// Chunks that a pass on threads with chunk work holds at once, its batches included, but
  /// for one made when the batches held take every chunk: what the work makes of them at once.
  std::size_t chunks_at_once() const;
  /// The chunks planned from now on get no chunk work, and the pass plans as one without.
  void end_chunk_work() { work_ = nullptr; }
  /// Lets go of `batch` and puts the next batch of runs there; false at the end of the pass.
  /// A line that is not a valid run record, or a failed read, throws fatal_error once every
  /// run before it has been handed out, and ends the pass: the next calls give false.
  bool next(run_batch& batch);
  /// Hands every run of the rest of the pass to `visit`, in log order, and throws as next
  /// does once every run before the failure has been visited. On threads the runs come from
  /// batches; on the calling thread alone each goes to `visit` as soon as it is parsed, by
  /// the same parse loop, and what it points to stays valid during the visit only.
  template <typename visit_run>
  void each_run(visit_run& visit);
  /// Ends the pass; the batches still held stay valid until they are dropped.
  void close();

  /// The workers that parse this pass, which the caller may hand work of its own; null when
  /// the pass is read on the calling thread alone.
  work_pool* pool() const { return pass_threaded_ ? pool_.get() : nullptr; }

  /// Lines handed out since the log was last opened, an invalid line included; the first
  /// line is line 1.
  std::uint32_t line_count() const { return line_count_; }

  /// True once a run has been handed out; then first_day and last_day are its day span.
  bool any_run() const { return first_day_ <= last_day_; }
  std::uint32_t first_day() const { return first_day_; }
  std::uint32_t last_day() const { return last_day_; }

  /// The invalid lines that a pass passed over, counted as lines of the file (a long line
  /// once, however many of its pieces are invalid): the most of any pass.
  std::uint32_t skipped_lines() const { return most_skipped_lines_; }

  const std::string& path() const { return path_; }

 private:
  // A chunk planned and handed to the parse, with the number of that parse.
  struct in_flight {
    log_chunk* chunk;
    std::uint64_t ticket;
    std::future<void> parsed;
  };
  // Plans and hands to the parse as many chunks as there is room for.
  void read_ahead();
  void start_parse(log_chunk& chunk);
  // Waits until the chunk is parsed, parsing it here when no thread has taken it yet.
  void finish_parse(in_flight& flight);
  // What ends a pass once the runs before it are handed out.
  enum class failure { none, invalid_line, read_failed };
  [[noreturn]] void fail(failure what);
  void count_skipped_lines(const log_chunk& chunk);
  in_flight* take_planned(in_flight& into);
  failure account(const log_chunk& chunk);
  void give_back_and_end(log_chunk* chunk);

  std::string path_;
  reading_settings settings_;
  parse_rules rules_;
  std::uint32_t line_count_ = 0;
  std::uint32_t first_day_ = 0xffffffffu;
  std::uint32_t last_day_ = 0;
  std::uint32_t skipped_lines_ = 0;  ///< in this pass
  bool open_line_skipped_ = false;   ///< the line that the last chunk ended in is counted
  std::uint32_t most_skipped_lines_ = 0;

  chunk_planner planner_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<chunk_ring> ring_;  ///< outlives the pool, whose jobs use its chunks
  std::unique_ptr<work_pool> pool_;   ///< null while every log was too small for threads
  bool pass_threaded_ = false;        ///< this pass parses on the pool
  chunk_work* work_ = nullptr;        ///< done after each parse of a threaded pass
  std::deque<in_flight> in_flight_;
  std::uint64_t tickets_ = 0;
  bool read_end_ = true;   ///< the last chunk of the pass is planned
  bool pass_over_ = true;  ///< no more batches in this pass
  failure pending_failure_ = failure::none;
};

/// Hands each run of a batch to `visit`, with what it calls compiled into the loop, whose
/// calls would cost as much as the work.
template <typename visit_run>
[[gnu::flatten]] void visit_runs(const run_batch& batch, visit_run& visit) {
  for (const parsed_run& run : batch.runs()) visit(run);
}

template <typename visit_run>
void master_log_reader::each_run(visit_run& visit) {
  if (pass_threaded_) {
    run_batch batch;
    while (next(batch)) visit_runs(batch, visit);
    return;
  }
  if (pending_failure_ != failure::none) fail(pending_failure_);
  in_flight flight;
  while (take_planned(flight) != nullptr) {
    log_chunk& chunk = *flight.chunk;
    try {
      // No thread parses this pass, so the parse is this thread's to take.
      flight.chunk->take_parse(flight.ticket);
      chunk_planner::load(file_, chunk);
      parse_loop::visit_sink<visit_run> sink(visit);
      parse_loop::parse_chunk(chunk, rules_, sink);
    } catch (...) {
      give_back_and_end(&chunk);
      throw;
    }
    const failure found = account(chunk);
    ring_->give_back(&chunk);
    if (found != failure::none) fail(found);
  }
}

/// A pass opened with `work` that is closed, whatever ends it, before the work it was handed
/// is gone: the pass's parses may still be using it until the close.
class pass_with_work {
 public:
  pass_with_work(master_log_reader& log, const pass_needs& needs, chunk_work* work) : log_(log) {
    log_.open(needs, work);
  }
  ~pass_with_work() { log_.close(); }
  pass_with_work(const pass_with_work&) = delete;
  pass_with_work& operator=(const pass_with_work&) = delete;

 private:
  master_log_reader& log_;
};

/// One pass over the master log that hands each run the period selects to `visit`, in log
/// order; a failure comes after every run before it.
template <typename visit_run>
void read_runs(master_log_reader& log, const pass_needs& needs, visit_run&& visit) {
  log.open(needs);
  log.each_run(visit);
  log.close();
}
