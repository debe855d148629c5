#include "reporter/count/days_on_threads.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "reporter/read/parallel_run_reader.h"

namespace {

// A job is handed to the threads once it holds this many runs, or once its days reach over
// a quarter of the reader's ring of chunks; a day that reaches over half the ring is counted
// alone. The runs of the days being gathered and of the jobs not yet written keep their
// chunks, so the calling thread never waits for a chunk that only it could let go.
constexpr std::size_t runs_in_a_job = 1024;

constexpr std::uint64_t no_chunk = parallel_run_reader::keep_none;

class day_pass;

// Whole days for one thread to count, in log order, and the blocks it made of them.
struct day_job final : parallel_run_reader::side_job {
  struct day {
    std::uint32_t date;       ///< its day number
    std::size_t stretch_end;  ///< its stretches end here; they begin where the last day's end
  };

  day_pass* pass = nullptr;
  std::vector<run_stretch> stretches;
  std::vector<day> days;
  std::size_t runs = 0;
  std::uint64_t first_chunk = 0;
  std::size_t day_end = 0;  ///< the days of the pass up to its last one
  // What the count made, read by the thread that writes once `done` is set.
  std::string blocks;
  std::size_t days_made = 0;   ///< the days that `blocks` holds, from the first on
  bool stopped = false;        ///< a day was not made: the pass goes no further
  std::exception_ptr failure;  ///< why, when it failed; none when it needs the alone calls
  bool done = false;

  void run(int thread) override;

  void reset() {
    stretches.clear();
    days.clear();
    runs = 0;
    day_end = 0;
    blocks.clear();
    days_made = 0;
    stopped = false;
    failure = nullptr;
    done = false;
  }
};

// What one thread counts days with: its tally, and an output that appends to its blocks.
struct counting_room {
  std::unique_ptr<day_counting::tally> tally;
  std::string blocks;
  std::unique_ptr<report_output> out;
};

// Writes what it is handed, but for the first `skipped` day blocks.
class skipping_output final : public report_output {
 public:
  skipping_output(report_output& out, std::size_t skipped) : out_(out), skipped_(skipped) {}

  void report_start(report_kind kind) override { out_.report_start(kind); }
  void entry(report_kind kind, const report_entry& entry) override {
    if (skipped_ == 0) out_.entry(kind, entry);
  }
  void overall_end(report_kind kind, hundredths total, bool any_run, std::uint32_t first_day,
                   std::uint32_t last_day) override {
    out_.overall_end(kind, total, any_run, first_day, last_day);
  }
  void day_start(report_kind kind, std::uint32_t day) override {
    if (skipped_ == 0) out_.day_start(kind, day);
  }
  void day_end(report_kind kind, std::uint32_t day, hundredths total) override {
    if (skipped_ == 0) {
      out_.day_end(kind, day, total);
    } else {
      --skipped_;
    }
  }
  void report_end(report_kind kind) override { out_.report_end(kind); }
  void system_day(std::uint32_t day, hundredths on_time) override { out_.system_day(day, on_time); }
  void system_end(bool day_opened, std::uint32_t last_day, hundredths last_day_time,
                  hundredths total) override {
    out_.system_end(day_opened, last_day, last_day_time, total);
  }

 private:
  report_output& out_;
  std::size_t skipped_;
};

// One pass. The calling thread gathers (gather and what it calls); the jobs are counted on
// any thread (count), each in the room of its thread, and written by whichever thread
// finishes the first one not yet written (finished). The mutex guards what both sides use:
// the jobs posted and what is kept.
class day_pass final : parallel_run_reader::keeper {
 public:
  day_pass(master_log_reader& log, parallel_run_reader& threads, day_counting& days,
           report_output& out, std::vector<std::unique_ptr<counting_room>> rooms,
           std::unique_ptr<counting_room> alone_room)
      : log_(log),
        threads_(threads),
        days_(days),
        out_(out),
        rooms_(std::move(rooms)),
        alone_room_(std::move(alone_room)),
        chunks_per_job_(threads.chunks_in_ring() / 4 > 0 ? threads.chunks_in_ring() / 4 : 1),
        chunks_per_day_(threads.chunks_in_ring() / 2 > 0 ? threads.chunks_in_ring() / 2 : 1) {}
  day_pass(const day_pass&) = delete;
  day_pass& operator=(const day_pass&) = delete;
  // Nothing of the pass may run after it.
  ~day_pass() {
    drain();
    threads_.set_keeper(nullptr);
  }

  void run();
  void count(day_job& job, int thread);

 private:
  // Reads the pass to its end; false when it stopped early for a job that did, or for a run
  // that falls in an earlier day's block.
  bool gather();
  // A run of another date than the last one's; false when the pass stops there.
  bool new_date(const logged_reading& start, std::uint64_t chunk);
  void close_day(std::uint64_t next_chunk);
  // Counts the open day alone from here on; false when a job stopped the pass meanwhile.
  bool go_alone();
  day_job* take_job();
  void start_gathering(std::uint64_t chunk);
  // Hands the days gathered to the threads; the chunks from `kept_from` on stay kept.
  void post_gathered(std::uint64_t kept_from = no_chunk);
  // Lets the days gathered go unwritten.
  void drop_gathered();
  // Puts the block of the day counted alone in its place among the jobs.
  void post_made_alone();
  // The window says that `count` more days are complete: no later run falls in them.
  void mark_complete(std::size_t count);
  // Waits until every job posted is counted and every one that can be written is written.
  void drain();
  void finished(day_job& job);
  // Under the mutex: writes the first jobs while they are counted, complete and did not stop.
  void write_complete(std::unique_lock<std::mutex>& lock);
  void keep_what_is_needed();
  // The reader waits for room that only the open day's chunks take: the days before it
  // go to the threads, and the open day is counted alone.
  bool let_go_of_kept_chunks() override;
  // Once every job is counted: the first failure, or the pass again from the start alone,
  // or the rest written.
  void end_pass(std::exception_ptr failure);
  void count_again_alone();

  master_log_reader& log_;
  parallel_run_reader& threads_;
  day_counting& days_;
  report_output& out_;
  const std::vector<std::unique_ptr<counting_room>> rooms_;  ///< one for each thread
  const std::unique_ptr<counting_room> alone_room_;  ///< for the blocks of days counted alone
  const std::uint64_t chunks_per_job_;
  const std::uint64_t chunks_per_day_;

  // The calling thread's own.
  std::vector<std::unique_ptr<day_job>> jobs_;  ///< every job of the pass
  day_job* gathering_ = nullptr;
  open_day open_;
  std::uint32_t open_number_ = 0;  ///< the open day's number
  day_window window_;              ///< tells when days are complete, and when a date falls back
  bool fell_back_ = false;         ///< a run falls in an earlier day's block
  std::size_t days_closed_ = 0;
  bool alone_ = false;  ///< the open day is counted alone
  std::uint64_t day_first_chunk_ = 0;
  std::uint64_t stretch_chunk_ = no_chunk;  ///< the chunk of the last stretch gathered
  std::vector<run_stretch> alone_stretches_;

  std::mutex mutex_;
  std::condition_variable drained_;
  std::deque<day_job*> posted_;  ///< not yet written, in log order
  std::vector<day_job*> spare_jobs_;
  std::uint64_t gathering_from_ = no_chunk;
  std::uint64_t kept_from_ = no_chunk;
  std::size_t complete_days_ = 0;  ///< the first days of the pass that no later run falls in
  int pending_ = 0;                ///< jobs posted and not yet counted
  bool writing_ = false;
  bool draining_ = false;
  /// A job in posted_ stopped the pass. Set under the mutex; the calling thread also looks at
  /// it without, between runs.
  std::atomic<bool> stopped_{false};
  std::size_t written_days_ = 0;
};

void day_job::run(int thread) { pass->count(*this, thread); }

void day_pass::run() {
  days_.prepare_days_apart();
  threads_.set_keeper(this);
  std::exception_ptr failure;
  try {
    if (gather() && !open_.none) close_day(no_chunk);
  } catch (...) {
    // The failure cuts the open day short: the days before it are written, the open one is
    // not.
    failure = std::current_exception();
    if (!alone_ && gathering_ != nullptr) {
      gathering_->stretches.resize(gathering_->days.empty() ? 0
                                                            : gathering_->days.back().stretch_end);
    }
    alone_ = false;
  }
  if (fell_back_) {
    drop_gathered();
  } else {
    post_gathered();
  }
  drain();
  end_pass(failure);
}

bool day_pass::gather() {
  while (log_.read_run_record()) {
    if (stopped_.load(std::memory_order_relaxed)) return false;
    const logged_reading& start = log_.start_reading();
    const parsed_run* const run = log_.parsed();
    const std::uint64_t chunk = threads_.chunk_number();
    if ((open_.none || !open_.holds(start)) && !new_date(start, chunk)) return false;
    if (!alone_) {
      if (chunk == stretch_chunk_ && run == gathering_->stretches.back().end) {
        ++gathering_->stretches.back().end;
        continue;
      }
      if (threads_.runs_stay() && chunk - day_first_chunk_ < chunks_per_day_) {
        gathering_->stretches.push_back({run, run + 1});
        stretch_chunk_ = chunk;
        continue;
      }
      if (!go_alone()) return false;
    }
    days_.add_alone(0, *run);
  }
  return true;
}

// The threads count a day whole, so a run whose block is an earlier day's ends the pass
// here; a log in date order never has one.
bool day_pass::new_date(const logged_reading& start, std::uint64_t chunk) {
  const bool first = open_.none;
  open_.take(start);
  const std::uint32_t day = open_.number();
  if (!first && day == open_number_) return true;  // a damaged date that rolls over to it
  const day_window::placement placed = window_.place(day);
  if (!placed.opened) {
    fell_back_ = true;
    return false;
  }
  if (!first) close_day(chunk);
  if (stopped_.load(std::memory_order_relaxed)) return false;
  mark_complete(window_.completed().size());
  open_number_ = day;
  day_first_chunk_ = chunk;
  stretch_chunk_ = no_chunk;
  if (gathering_ == nullptr) start_gathering(chunk);
  return true;
}

void day_pass::close_day(std::uint64_t next_chunk) {
  if (alone_) {
    days_.end_alone(0, open_number_, *alone_room_->out);
    alone_ = false;
    post_made_alone();
    days_.prepare_days_apart();
    return;
  }
  day_job& job = *gathering_;
  const std::size_t first = job.days.empty() ? 0 : job.days.back().stretch_end;
  for (std::size_t i = first; i < job.stretches.size(); ++i) {
    job.runs += static_cast<std::size_t>(job.stretches[i].end - job.stretches[i].first);
  }
  job.days.push_back({open_number_, job.stretches.size()});
  job.day_end = ++days_closed_;
  if (job.runs >= runs_in_a_job || next_chunk == no_chunk ||
      next_chunk - job.first_chunk >= chunks_per_job_) {
    post_gathered();
  }
}

bool day_pass::go_alone() {
  day_job& job = *gathering_;
  const std::size_t first = job.days.empty() ? 0 : job.days.back().stretch_end;
  alone_stretches_.assign(job.stretches.begin() + static_cast<std::ptrdiff_t>(first),
                          job.stretches.end());
  job.stretches.resize(first);
  // The open day's chunks stay kept while the days before it are written.
  post_gathered(day_first_chunk_);
  drain();
  if (stopped_) return false;
  alone_ = true;
  days_.start_alone(0);
  for_each_run(alone_stretches_.data(), alone_stretches_.size(), [this](const parsed_run& run) {
    days_.add_alone(0, run);
    return true;
  });
  std::lock_guard<std::mutex> lock(mutex_);
  gathering_from_ = no_chunk;
  keep_what_is_needed();
  return true;
}

bool day_pass::let_go_of_kept_chunks() {
  if (alone_ || gathering_ == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const day_job* job : posted_) {
      if (!job->done) return false;
    }
  }
  go_alone();
  return true;
}

day_job* day_pass::take_job() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spare_jobs_.empty()) {
      day_job* const job = spare_jobs_.back();
      spare_jobs_.pop_back();
      return job;
    }
  }
  jobs_.push_back(std::make_unique<day_job>());
  day_job* const job = jobs_.back().get();
  job->pass = this;
  return job;
}

void day_pass::start_gathering(std::uint64_t chunk) {
  day_job* const job = take_job();
  job->first_chunk = chunk;
  gathering_ = job;
  std::lock_guard<std::mutex> lock(mutex_);
  gathering_from_ = chunk;
  keep_what_is_needed();
}

void day_pass::post_gathered(std::uint64_t kept_from) {
  day_job* const job = gathering_;
  if (job == nullptr) return;
  gathering_ = nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  gathering_from_ = kept_from;
  if (job->days.empty() || stopped_) {
    job->reset();
    spare_jobs_.push_back(job);
    keep_what_is_needed();
    return;
  }
  posted_.push_back(job);
  ++pending_;
  keep_what_is_needed();
  lock.unlock();
  threads_.post(*job);
}

void day_pass::drop_gathered() {
  day_job* const job = gathering_;
  if (job == nullptr) return;
  gathering_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  gathering_from_ = no_chunk;
  job->reset();
  spare_jobs_.push_back(job);
  keep_what_is_needed();
}

void day_pass::post_made_alone() {
  day_job* const job = take_job();
  job->blocks.swap(alone_room_->blocks);
  alone_room_->blocks.clear();
  job->days_made = 1;
  job->day_end = ++days_closed_;
  job->done = true;
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_) {
    job->reset();
    spare_jobs_.push_back(job);
    return;
  }
  posted_.push_back(job);
  write_complete(lock);
}

// The threads write what is complete when they finish their next job, so that the calling
// thread, which every other waits for, reads on; with no job to finish, it writes itself.
void day_pass::mark_complete(std::size_t count) {
  if (count == 0) return;
  std::unique_lock<std::mutex> lock(mutex_);
  complete_days_ += count;
  if (pending_ == 0) write_complete(lock);
}

void day_pass::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (pending_ > 0 || writing_) {
    lock.unlock();
    const bool ran = threads_.run_a_side_job();
    lock.lock();
    if (ran || (pending_ == 0 && !writing_)) continue;
    draining_ = true;
    drained_.wait(lock);
    draining_ = false;
  }
}

void day_pass::count(day_job& job, int thread) {
  counting_room* const room = rooms_[static_cast<std::size_t>(thread)].get();
  try {
    std::size_t first = 0;
    for (const day_job::day& day : job.days) {
      if (!days_.count_day(*room->tally, day.date, job.stretches.data() + first,
                           day.stretch_end - first, *room->out)) {
        job.stopped = true;
        break;
      }
      first = day.stretch_end;
      ++job.days_made;
    }
  } catch (...) {
    job.failure = std::current_exception();
    job.stopped = true;
  }
  job.blocks.swap(room->blocks);
  room->blocks.clear();
  finished(job);
}

// The first job not yet written is written by the thread that finishes it, or that learns
// that its days are complete, and the jobs after it that are ready with it; the others only
// say they are done.
void day_pass::finished(day_job& job) {
  std::unique_lock<std::mutex> lock(mutex_);
  job.done = true;
  --pending_;
  if (job.stopped) stopped_ = true;
  write_complete(lock);
  keep_what_is_needed();
  if (draining_) drained_.notify_one();
}

void day_pass::write_complete(std::unique_lock<std::mutex>& lock) {
  if (writing_) return;
  writing_ = true;
  while (!posted_.empty() && posted_.front()->done && !posted_.front()->stopped &&
         posted_.front()->day_end <= complete_days_) {
    day_job* const first = posted_.front();
    lock.unlock();
    if (!first->blocks.empty()) out_.write_made_apart(first->blocks);
    lock.lock();
    written_days_ += first->days_made;
    posted_.pop_front();
    first->reset();
    spare_jobs_.push_back(first);
  }
  writing_ = false;
}

// Under the mutex. Once the pass has stopped and no job counts any more, no kept run is
// read again.
void day_pass::keep_what_is_needed() {
  std::uint64_t first = gathering_from_;
  for (const day_job* job : posted_) {
    if (job->done) continue;  // its blocks are made
    if (job->first_chunk < first) first = job->first_chunk;
    break;
  }
  if (stopped_ && pending_ == 0) first = no_chunk;
  if (first == kept_from_) return;
  kept_from_ = first;
  threads_.keep_chunks_from(first);
}

void day_pass::end_pass(std::exception_ptr failure) {
  std::unique_lock<std::mutex> lock(mutex_);
  const day_job* stopper = nullptr;
  for (const day_job* job : posted_) {
    if (job->stopped) {
      stopper = job;
      break;
    }
  }
  // A failure of a day comes before the failure of any later line.
  if (stopper != nullptr && stopper->failure) {
    failure = stopper->failure;
  } else if (stopper != nullptr || fell_back_) {
    lock.unlock();
    return count_again_alone();
  }
  // Every day closed is complete: the log ended, or a failure cut short the open day or the
  // stopper's day, after which nothing is written. No thread counts any more.
  while (!posted_.empty()) {
    day_job* const first = posted_.front();
    if (!first->blocks.empty()) out_.write_made_apart(first->blocks);
    written_days_ += first->days_made;
    if (first->stopped) break;
    posted_.pop_front();
    first->reset();
    spare_jobs_.push_back(first);
  }
  if (failure) std::rethrow_exception(failure);
}

// A day needs the alone calls, or a run falls in an earlier day's block: the pass reads the
// log again from its start, alone, and writes only the blocks after those already written,
// which no run of the log falls in.
void day_pass::count_again_alone() {
  log_.open();
  skipping_output rest(out_, written_days_);
  count_days_alone(log_, days_, rest);
}

}  // namespace

bool count_days_on_threads(master_log_reader& log, day_counting& days, report_output& out) {
  parallel_run_reader* const threads = log.threads();
  if (threads == nullptr) return false;
  // A room for each thread that may count at once; without the memory the pass goes alone.
  std::vector<std::unique_ptr<counting_room>> rooms;
  std::unique_ptr<counting_room> alone_room;
  try {
    for (int i = 0; i < threads->thread_count(); ++i) {
      auto room = std::make_unique<counting_room>();
      room->out = out.output_apart(room->blocks);
      if (room->out == nullptr) return false;
      room->tally = days.make_tally();
      rooms.push_back(std::move(room));
    }
    alone_room = std::make_unique<counting_room>();
    alone_room->out = out.output_apart(alone_room->blocks);
    if (alone_room->out == nullptr) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  day_pass pass(log, *threads, days, out, std::move(rooms), std::move(alone_room));
  pass.run();
  return true;
}
