#include "reporter/report/days_on_workers.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "reporter/count/day_window.h"
#include "reporter/read/logged_reading.h"
#include "reporter/read/run_batch.h"
#include "reporter/read/work_pool.h"

namespace {

// A job goes to the workers once it holds runs_in_a_job runs in whole blocks, or fewer where
// the blocks' text would pass about job_text_bytes at the bytes per run made so far in the
// pass, so that the text of the jobs pending stays a few times that whatever the format. A
// room whose text grew past twice that gives its memory back. Once the blocks held reach
// over more than most_batches_held batches, the rest of the pass is counted alone, so that
// the batches held stay few.
constexpr std::size_t runs_in_a_job = 1024;
constexpr std::size_t job_text_bytes = std::size_t{128} << 10;
constexpr std::uint64_t most_batches_held = 16;

// The date of the last run, as its start reading holds it: a new date is rare, so its work
// stays out of the loop over the runs.
struct last_date {
  bool none = true;  ///< no run read yet; a flag, since a damaged line may hold any day number
  logged_reading date;

  bool holds(const parsed_run& run) const {
    return run.start_reading.day == date.day && run.start_reading.month == date.month &&
           run.start_reading.year == date.year;
  }
  void take(const parsed_run& run) {
    none = false;
    date = run.start_reading;
  }
};

struct counting_room;

// Whole days for a worker, in log order, and the blocks it made of them.
struct day_job {
  struct day {
    std::uint32_t number;
    std::size_t runs_end;  ///< its runs end here; they begin where the day before ends
  };
  std::vector<const parsed_run*> runs;
  std::vector<day> days;
  std::uint64_t first_batch = 0;  ///< the held batch that its first run stands in
  /// Whichever thread sets it first counts the job: a worker, or the calling thread once
  /// the job is the next to write, so that it never waits for a worker not yet begun.
  std::atomic<bool> taken{false};
  /// Set last by the thread that counted it, which touches nothing of the pass after.
  std::atomic<bool> counted{false};

  // What the count made, read by the calling thread once `counted` is set.
  counting_room* room = nullptr;        ///< holds the blocks' text until they are written
  std::vector<std::size_t> block_ends;  ///< where each day's block ends, from the first on
  bool needs_alone = false;             ///< the day after the blocks made needs the alone calls
  std::exception_ptr failure;           ///< why the day after the blocks made failed
};

// What a job is counted in: a tally, and an output that appends to its text. The text is
// kept from job to job, so that its memory is taken once.
struct counting_room {
  std::unique_ptr<day_counter::tally> tally;
  std::string text;
  std::unique_ptr<report_output> out;
};

// The rest of a pass whose days go to the workers. The calling thread gathers the runs into
// jobs, holds the batches they stand in, and writes each job's blocks in log order once it
// is counted and half the jobs that may be pending are; a worker counts a job in a room of
// its own, which the job keeps until its blocks are written. The rooms are made on the calling
// thread, one for each job that may be pending.
class day_pass {
 public:
  day_pass(master_log_reader& log, work_pool& pool, day_counter& days, report_output& out)
      : log_(log), pool_(pool), days_(days), out_(out), most_pending_(pool.thread_count() + 1) {
    for (std::size_t i = 0; i < most_pending_; ++i) {
      auto room = std::make_unique<counting_room>();
      room->tally = days_.make_tally();
      room->out = out_.output_apart(room->text);
      free_rooms_.push_back(room.get());
      rooms_.push_back(std::move(room));
    }
  }
  // No job may be counted once the pass is gone: the jobs no worker took are taken here and
  // dropped, and a task whose job it did not count needs nothing of the pass.
  ~day_pass() {
    for (pending& p : pending_) {
      if (p.job->taken.exchange(true) && !p.job->counted.load(std::memory_order_acquire)) {
        p.done.wait();
      }
    }
  }
  day_pass(const day_pass&) = delete;
  day_pass& operator=(const day_pass&) = delete;

  void run() {
    days_.prepare_apart();
    try {
      run_batch batch;
      while (log_.next(batch)) {
        held_.push_back(std::move(batch));
        const std::uint64_t batch_number = held_first_ + held_.size() - 1;
        for (const parsed_run& run : held_.back().runs()) {
          if (last_.none || !last_.holds(run)) new_date(run, batch_number);
          if (alone_) {
            days_.add_alone(slot_, run);
          } else {
            slots_[static_cast<std::size_t>(slot_)].runs.push_back(&run);
          }
        }
        if (!alone_ && batch_number - first_batch_held() >= most_batches_held) go_alone();
        // The jobs counted are written once half the room for pending jobs is taken: at
        // once after every batch, the many short writes of small days cost more than the
        // batches they let go of early.
        if (2 * pending_.size() >= most_pending_) write_counted();
        release_batches();
      }
    } catch (...) {
      // The block of the last run is cut short and not written, the blocks held before it
      // are. A job that failed wrote the blocks before its failure, and nothing comes after.
      if (!job_failed_) {
        window_.stop();
        take_completed();
        post();
        write_all();
      }
      throw;
    }
    window_.finish();
    take_completed();
    post();
    write_all();
  }

 private:
  // A block held while its runs are gathered: where they are, and the batch of its first.
  struct held_block {
    std::vector<const parsed_run*> runs;
    std::uint64_t first_batch = 0;
    bool held = false;
  };

  // A job posted, which its task shares: the task may run after the job is written.
  struct pending {
    std::shared_ptr<day_job> job;
    std::future<void> done;
  };

  [[gnu::noinline]] void new_date(const parsed_run& run, std::uint64_t batch_number) {
    last_.take(run);
    const day_window::placement placed = window_.place(run.start_day);
    take_completed();
    slot_ = placed.slot;
    if (!placed.opened) return;
    if (alone_) {
      days_.start_alone(slot_);
      return;
    }
    held_block& block = slots_[static_cast<std::size_t>(slot_)];
    block.runs.clear();
    block.first_batch = batch_number;
    block.held = true;
  }

  // The blocks that the window shows complete: written alone, or gathered into the job.
  void take_completed() {
    for (const day_window::block& done : window_.completed()) {
      if (alone_) {
        days_.end_alone(done.slot, done.day, out_);
        continue;
      }
      held_block& block = slots_[static_cast<std::size_t>(done.slot)];
      if (!gathering_) {
        gathering_ = std::make_unique<day_job>();
        gathering_->first_batch = block.first_batch;
      }
      gathering_->runs.insert(gathering_->runs.end(), block.runs.begin(), block.runs.end());
      gathering_->days.push_back({done.day, gathering_->runs.size()});
      block.runs.clear();
      block.held = false;
      if (gathering_->runs.size() >= runs_per_job_) post();
    }
  }

  // The first batch that a held block stands in, or the next one's number when none is held.
  std::uint64_t first_batch_held() const {
    std::uint64_t first = held_first_ + held_.size();
    for (const held_block& block : slots_) {
      if (block.held && block.first_batch < first) first = block.first_batch;
    }
    return first;
  }

  // The blocks held reach over too many batches: the blocks complete so far are written,
  // and the rest of the pass is counted on this thread, the held blocks from their first
  // run on.
  void go_alone() {
    post();
    write_all();
    alone_ = true;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      held_block& block = slots_[slot];
      if (!block.held) continue;
      days_.start_alone(static_cast<int>(slot));
      for (const parsed_run* run : block.runs) days_.add_alone(static_cast<int>(slot), *run);
      block.runs.clear();
      block.held = false;
    }
  }

  // Hands the whole days gathered to a worker.
  void post() {
    std::shared_ptr<day_job> job = std::move(gathering_);
    if (!job || job->days.empty()) return;
    while (pending_.size() >= most_pending_) write_oldest();
    std::future<void> done = pool_.submit(std::packaged_task<void()>([this, job] {
      if (!job->taken.exchange(true)) count(*job);
    }));
    pending_.push_back({std::move(job), std::move(done)});
  }

  // On a worker: the job's days, each in the room's tally, until one cannot be made apart.
  // Each job pending holds one room at most, so one is free for every job not yet counted.
  void count(day_job& job) {
    counting_room* room = nullptr;
    {
      std::lock_guard<std::mutex> lock(rooms_mutex_);
      room = free_rooms_.back();
      free_rooms_.pop_back();
    }
    room->text.clear();
    std::size_t begin = 0;
    try {
      for (const day_job::day& day : job.days) {
        const std::span<const parsed_run* const> runs(job.runs.data() + begin,
                                                      day.runs_end - begin);
        if (!days_.count_apart(*room->tally, day.number, runs, *room->out)) {
          job.needs_alone = true;
          break;
        }
        job.block_ends.push_back(room->text.size());
        begin = day.runs_end;
      }
    } catch (...) {
      job.failure = std::current_exception();
    }
    job.room = room;
    job.counted.store(true, std::memory_order_release);
  }

  // A room whose job is written, its text's memory given back when it grew large.
  void give_back(counting_room* room) {
    if (room->text.capacity() > 2 * job_text_bytes) std::string().swap(room->text);
    std::lock_guard<std::mutex> lock(rooms_mutex_);
    free_rooms_.push_back(room);
  }

  // The runs a job holds at most: fewer than runs_in_a_job where the runs' blocks so far
  // made more than job_text_bytes of text for so many.
  void learn_text_size(std::size_t text_bytes, std::size_t runs) {
    made_text_ += text_bytes;
    made_runs_ += runs;
    if (made_runs_ == 0 || made_text_ <= job_text_bytes) return;
    const std::size_t fit = job_text_bytes / (made_text_ / made_runs_ + 1);
    runs_per_job_ = fit < 1 ? 1 : fit > runs_in_a_job ? runs_in_a_job : fit;
  }

  // Waits for the oldest job and writes its blocks; the days it could not make are counted
  // here, once no worker counts any more, or its failure ends the pass.
  void write_oldest() {
    pending oldest = std::move(pending_.front());
    pending_.pop_front();
    finish_count(oldest);
    day_job& job = *oldest.job;
    std::string& blocks = job.room->text;
    const std::size_t days_made = job.block_ends.size();
    blocks.resize(days_made == 0 ? 0 : job.block_ends.back());
    if (!blocks.empty()) out_.write_made_apart(blocks);
    learn_text_size(blocks.size(), days_made == 0 ? 0 : job.days[days_made - 1].runs_end);
    give_back(job.room);
    job.room = nullptr;
    if (job.failure) {
      job_failed_ = true;
      std::rethrow_exception(job.failure);
    }
    if (job.needs_alone) {
      // The table may change only when no worker looks into it.
      for (pending& p : pending_) finish_count(p);
      std::size_t begin =
          job.block_ends.size() > 0 ? job.days[job.block_ends.size() - 1].runs_end : 0;
      // No block is counted alone while jobs go to the workers, so every slot is free.
      for (std::size_t d = job.block_ends.size(); d < job.days.size(); ++d) {
        days_.start_alone(0);
        for (std::size_t r = begin; r < job.days[d].runs_end; ++r) {
          days_.add_alone(0, *job.runs[r]);
        }
        days_.end_alone(0, job.days[d].number, out_);
        begin = job.days[d].runs_end;
      }
      days_.prepare_apart();
    }
    release_batches();
  }

  void write_all() {
    while (!pending_.empty()) write_oldest();
  }

  // The jobs counted so far, in log order up to the first that is not.
  void write_counted() {
    while (!pending_.empty() && pending_.front().job->counted.load(std::memory_order_acquire)) {
      write_oldest();
    }
  }

  // Counts the job here when no worker has taken it; while a worker counts it, the jobs
  // that no thread has begun are done here, and only when there are none is it waited for.
  void finish_count(pending& p) {
    day_job& job = *p.job;
    if (job.counted.load(std::memory_order_acquire)) return;
    if (!job.taken.exchange(true)) {
      count(job);
      return;
    }
    while (!job.counted.load(std::memory_order_acquire)) {
      if (!pool_.run_waiting_job()) {
        p.done.wait();
        return;
      }
    }
  }

  // Lets go of the batches that no job and no gathered day stands in any more.
  void release_batches() {
    std::uint64_t needed = held_first_ + held_.size();
    if (!pending_.empty()) needed = pending_.front().job->first_batch;
    if (gathering_ && !gathering_->runs.empty() && gathering_->first_batch < needed) {
      needed = gathering_->first_batch;
    }
    const std::uint64_t first_held = first_batch_held();
    if (first_held < needed) needed = first_held;
    while (held_first_ < needed && !held_.empty()) {
      held_.pop_front();
      ++held_first_;
    }
  }

  master_log_reader& log_;
  work_pool& pool_;
  day_counter& days_;
  report_output& out_;
  const std::size_t most_pending_;

  std::vector<std::unique_ptr<counting_room>> rooms_;
  std::mutex rooms_mutex_;
  std::vector<counting_room*> free_rooms_;

  // The text the pass's jobs made so far for their runs, and the runs a job holds at most.
  std::size_t made_text_ = 0;
  std::size_t made_runs_ = 0;
  std::size_t runs_per_job_ = runs_in_a_job;

  // The calling thread's own.
  std::deque<run_batch> held_;
  std::uint64_t held_first_ = 0;  ///< the number of the first batch held
  std::deque<pending> pending_;   ///< posted and not yet written, in log order
  std::unique_ptr<day_job> gathering_;
  day_window window_;
  std::array<held_block, day_window::most_held> slots_;
  last_date last_;
  int slot_ = 0;             ///< the slot of the last run's block
  bool alone_ = false;       ///< the rest of the pass is counted alone
  bool job_failed_ = false;  ///< a job's failure ends the pass
};

// Every block counted on the calling thread, run by run.
void count_days_alone(master_log_reader& log, day_counter& days, report_output& out) {
  day_window window;
  last_date last;
  int slot = 0;
  const auto write_completed = [&] {
    for (const day_window::block& block : window.completed()) {
      days.end_alone(block.slot, block.day, out);
    }
  };
  const auto add = [&](const parsed_run& run) {
    if (last.none || !last.holds(run)) {
      last.take(run);
      const day_window::placement placed = window.place(run.start_day);
      write_completed();
      if (placed.opened) days.start_alone(placed.slot);
      slot = placed.slot;
    }
    days.add_alone(slot, run);
  };
  try {
    log.each_run(add);
  } catch (...) {
    window.stop();
    write_completed();
    throw;
  }
  window.finish();
  write_completed();
}

}  // namespace

void count_days(master_log_reader& log, const pass_needs& needs, day_counter& days,
                report_output& out) {
  log.open(needs);
  std::string probe;
  work_pool* const pool = log.pool();
  if (pool != nullptr && out.output_apart(probe) != nullptr) {
    day_pass(log, *pool, days, out).run();
  } else {
    count_days_alone(log, days, out);
  }
  log.close();
}
