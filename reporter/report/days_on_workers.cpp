#include "reporter/report/days_on_workers.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reporter/count/day_window.h"
#include "reporter/read/chunk_work.h"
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
// Where the chunks' parses count most blocks, a block they left is counted on the calling
// thread up to so many runs.
constexpr std::size_t most_runs_counted_here = 256;
// The runs after which a pass judges whether the chunks' parses count most of its blocks.
constexpr std::uint64_t runs_to_judge_counts = std::uint64_t{1} << 14;
// The text that the chunks' parses keep for blocks not yet written: more than the chunks
// ahead make in every format of the usual logs (past it, blocks go to the jobs, whose batches
// held take more).
constexpr std::size_t text_budget = std::size_t{6} << 20;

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

  /// Blocks that a chunk's parse counted, which stand in its text from `piece_begin` to
  /// `piece_end`; such a job is counted when posted and holds no room.
  const std::string* piece = nullptr;
  std::size_t piece_begin = 0;
  std::size_t piece_end = 0;
};

// The tallies that the threads count blocks in, one for each thread that counts at once,
// made when first wanted and kept for the pass: a tally is large, and only a count uses it.
class tally_pool {
 public:
  explicit tally_pool(const day_counter& days) : days_(days) {}

  // A tally for one count, given back when the borrowing ends.
  class borrowed {
   public:
    explicit borrowed(tally_pool& pool) : pool_(pool), tally_(pool.take()) {}
    ~borrowed() { pool_.give_back(tally_); }
    borrowed(const borrowed&) = delete;
    borrowed& operator=(const borrowed&) = delete;
    day_counter::tally& operator*() const { return *tally_; }

   private:
    tally_pool& pool_;
    day_counter::tally* tally_;
  };

 private:
  day_counter::tally* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) {
      made_.push_back(days_.make_tally());
      return made_.back().get();
    }
    day_counter::tally* const tally = free_.back();
    free_.pop_back();
    return tally;
  }
  void give_back(day_counter::tally* tally) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(tally);
  }

  const day_counter& days_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<day_counter::tally>> made_;
  std::vector<day_counter::tally*> free_;
};

// What a job is counted in: an output that appends to its text. The text is kept from job to
// job, so that its memory is taken once.
struct counting_room {
  std::string text;
  std::unique_ptr<report_output> out;
};

// The day blocks that lie whole in a chunk, counted by the thread that parsed it while its
// runs are in that thread's cache. That thread cannot know the blocks held before the chunk,
// so it places the chunk's days in a window of its own that starts empty; the calling thread
// takes a block made so only where its own window gives the block the same day and runs,
// and counts every other block as before. A day's runs within one held block are all of
// that day's runs between its first and last, since a window holds one block of a day at a
// time: the same day, first run, last run and count mean the same runs.
class day_precount final : public chunk_work {
 public:
  // A block that a chunk's parse counted, where its text ends in the chunk's text.
  struct block {
    const parsed_run* first;
    const parsed_run* last;
    std::size_t runs;
    std::uint32_t day;
    std::size_t text_end;
  };
  // Runs of one start day that follow one another in a chunk, by their places in it.
  struct day_segment {
    std::uint32_t day;
    std::uint32_t begin;
    std::uint32_t end;
  };
  // What was made of a chunk: its runs' days, so that the calling thread places them in its
  // window without reading the runs; its whole blocks in the order they complete, which is
  // the order of their first runs; and their text.
  struct chunk_blocks final : chunk_work::result {
    std::vector<day_segment> segments;
    bool segments_made = false;
    bool counted = false;  ///< its blocks were counted, within the text's budget
    std::vector<block> blocks;
    std::string text;
    std::unique_ptr<report_output> out;
    std::size_t next = 0;  ///< the calling thread's: the first block not yet looked at
  };

  // Rooms for the chunks that may be parsed or held at once, made here, on the calling
  // thread, and one to place runs in for each thread; the counts borrow tallies from
  // `tallies`. A chunk parsed when none is free is left as it is.
  day_precount(day_counter& days, tally_pool& tallies, const report_output& out, int threads,
               std::size_t chunks)
      : days_(days), tallies_(tallies) {
    const auto thread_count = static_cast<std::size_t>(threads);
    for (std::size_t i = 0; i < chunks + 2; ++i) {
      auto made = std::make_unique<chunk_blocks>();
      // The text's room is taken here rather than grown by the threads that count: memory a
      // thread's allocations leave behind serves that thread alone.
      made->text.reserve(2 * job_text_bytes);
      made->out = out.output_apart(made->text);
      free_chunks_.push_back(made.get());
      chunks_.push_back(std::move(made));
    }
    for (std::size_t i = 0; i < thread_count; ++i) {
      auto made = std::make_unique<counting>();
      free_counting_.push_back(made.get());
      counting_.push_back(std::move(made));
    }
  }

  result* work(std::span<const parsed_run> runs) noexcept override {
    chunk_blocks* made = nullptr;
    counting* room = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopped_ || free_chunks_.empty() || free_counting_.empty()) return nullptr;
      made = free_chunks_.back();
      free_chunks_.pop_back();
      room = free_counting_.back();
      free_counting_.pop_back();
      // Past the budget for the text of chunks not yet written, counting the ones under way
      // as long as the longest so far, the chunk's days are found but its blocks are left to
      // the workers' jobs.
      made->counted = text_held_ + (chunks_counting_ + 1) * longest_text_ <= text_budget;
      if (made->counted) ++chunks_counting_;
    }
    made->blocks.clear();
    made->text.clear();
    made->next = 0;
    made->segments_made = false;
    try {
      find_segments(runs, *made);
      if (made->counted) count_whole_blocks(runs, *made, *room);
    } catch (...) {
      // The block that failed and those after it are left to the pass, which meets the
      // failure again where it counts them.
    }
    std::lock_guard<std::mutex> lock(mutex_);
    text_held_ += made->text.size();
    if (made->text.size() > longest_text_) longest_text_ = made->text.size();
    free_counting_.push_back(room);
    if (made->counted && --chunks_counting_ == 0) none_counting_.notify_all();
    return made;
  }

  // The chunk's blocks are written or no longer needed: its room is free again, and once no
  // chunk is counted any more, its memory goes back.
  void give_back(chunk_work::result* given) {
    if (given == nullptr) return;
    auto* const made = static_cast<chunk_blocks*>(given);
    std::lock_guard<std::mutex> lock(mutex_);
    text_held_ -= made->text.size();
    if (stopped_) let_go(*made);
    free_chunks_.push_back(made);
  }

  // No chunk is counted from now on, and none is being counted once this returns: the
  // table may change. The rooms that no batch holds give their memory back.
  void stop() {
    std::unique_lock<std::mutex> lock(mutex_);
    stopped_ = true;
    none_counting_.wait(lock, [this] { return chunks_counting_ == 0; });
    for (chunk_blocks* room : free_chunks_) let_go(*room);
  }

 private:
  // A thread's room to place runs in: the runs of each block the window holds.
  struct counting {
    std::array<std::vector<const parsed_run*>, day_window::most_held> slot_runs;
  };

  // A room that will count no more: its text and its output go.
  static void let_go(chunk_blocks& room) {
    std::string().swap(room.text);
    room.out.reset();
    std::vector<block>().swap(room.blocks);
  }

  static void find_segments(std::span<const parsed_run> runs, chunk_blocks& made) {
    made.segments.clear();
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const auto at = static_cast<std::uint32_t>(i);
      if (i == 0 || runs[i].start_day != made.segments.back().day) {
        made.segments.push_back({runs[i].start_day, at, at + 1});
      } else {
        made.segments.back().end = at + 1;
      }
    }
    made.segments_made = true;
  }

  void count_whole_blocks(std::span<const parsed_run> runs, chunk_blocks& made,
                          counting& room) const {
    const tally_pool::borrowed tally(tallies_);
    day_window window;
    const auto count_completed = [&] {
      for (const day_window::block& done : window.completed()) {
        const std::vector<const parsed_run*>& block_runs =
            room.slot_runs[static_cast<std::size_t>(done.slot)];
        // The blocks of the chunk's first and last runs nearly always go on in the chunks
        // beside it, where days are long; they are left to the calling thread.
        if (block_runs.front() == &runs.front() || block_runs.back() == &runs.back()) continue;
        if (!days_.count_apart(*tally, done.day, block_runs, *made.out)) return false;
        made.blocks.push_back(
            {block_runs.front(), block_runs.back(), block_runs.size(), done.day, made.text.size()});
      }
      return true;
    };
    for (const day_segment& segment : made.segments) {
      const day_window::placement placed = window.place(segment.day);
      if (!count_completed()) return;
      std::vector<const parsed_run*>& slot_runs =
          room.slot_runs[static_cast<std::size_t>(placed.slot)];
      if (placed.opened) slot_runs.clear();
      for (std::uint32_t i = segment.begin; i < segment.end; ++i) slot_runs.push_back(&runs[i]);
    }
    // The blocks still held may take runs of the chunks after: those that take none are
    // whole all the same, and the calling thread tells which.
    window.finish();
    count_completed();
  }

  const day_counter& days_;
  tally_pool& tallies_;
  std::mutex mutex_;
  std::condition_variable none_counting_;
  std::vector<std::unique_ptr<chunk_blocks>> chunks_;
  std::vector<chunk_blocks*> free_chunks_;
  std::vector<std::unique_ptr<counting>> counting_;
  std::vector<counting*> free_counting_;
  bool stopped_ = false;
  std::size_t text_held_ = 0;        ///< the text of the chunks counted and not given back
  std::size_t longest_text_ = 0;     ///< the longest text of a chunk so far
  std::size_t chunks_counting_ = 0;  ///< chunks being counted
};

// The rest of a pass whose days go to the workers. The calling thread places the runs in its
// window, takes the blocks that the chunks' parses counted the same, gathers the others into
// jobs, holds the batches they stand in, and writes each job's blocks in log order once it is
// counted and half the jobs that may be pending are; a worker counts a job in a room of its
// own, which the job keeps until its blocks are written. The rooms are made on the calling
// thread, one for each job that may be pending.
class day_pass {
 public:
  day_pass(master_log_reader& log, work_pool& pool, day_counter& days, tally_pool& tallies,
           report_output& out, day_precount* precount)
      : log_(log),
        pool_(pool),
        days_(days),
        tallies_(tallies),
        out_(out),
        most_pending_(pool.thread_count() + 1),
        precount_(precount),
        made_precount_(precount) {
    for (std::size_t i = 0; i < most_pending_; ++i) {
      auto room = std::make_unique<counting_room>();
      room->text.reserve(job_text_bytes);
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
    try {
      run_batch batch;
      while (log_.next(batch)) {
        held_.push_back(std::move(batch));
        const std::uint64_t batch_number = held_first_ + held_.size() - 1;
        in_use_ = batch_number;
        place_runs(held_.back(), batch_number);
        in_use_ = no_batch;
        if (!alone_ && batch_number - first_batch_held() >= most_batches_held) go_alone();
        // The jobs counted are written once half the room for pending jobs is taken: at
        // once after every batch, the many short writes of small days cost more than the
        // batches they let go of early. The blocks that the chunks' parses counted are
        // written after every batch, in a few long writes, so that their batches and rooms
        // go back at once.
        if (precount_ != nullptr || 2 * pending_.size() >= most_pending_) write_counted();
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
  // Runs that follow one another in a batch.
  struct run_range {
    const parsed_run* begin;
    const parsed_run* end;
  };

  // A block held while its runs are gathered: where they are, and the batch of its first.
  struct held_block {
    std::vector<run_range> ranges;
    std::size_t run_count = 0;
    std::uint64_t first_batch = 0;
    bool held = false;

    void add(const parsed_run* begin, const parsed_run* end) {
      if (!ranges.empty() && ranges.back().end == begin) {
        ranges.back().end = end;
      } else {
        ranges.push_back({begin, end});
      }
      run_count += static_cast<std::size_t>(end - begin);
    }
    void clear() {
      ranges.clear();
      run_count = 0;
    }
    const parsed_run* first() const { return ranges.front().begin; }
    const parsed_run* last() const { return ranges.back().end - 1; }
  };

  // Places the batch's runs in their blocks: by the days that its chunk's parse found, which
  // spares this thread the reading of every run, or else run by run.
  void place_runs(const run_batch& batch, std::uint64_t batch_number) {
    const std::span<const parsed_run> runs = batch.runs();
    const auto* const made =
        precount_ == nullptr ? nullptr
                             : static_cast<const day_precount::chunk_blocks*>(batch.work_result());
    if (made != nullptr && made->segments_made) {
      for (const day_precount::day_segment& segment : made->segments) {
        if (no_day_yet_ || segment.day != last_day_) new_date(segment.day, batch_number);
        const parsed_run* const begin = runs.data() + segment.begin;
        const parsed_run* const end = runs.data() + segment.end;
        if (alone_) {
          for (const parsed_run* run = begin; run != end; ++run) days_.add_alone(slot_, *run);
        } else {
          slots_[static_cast<std::size_t>(slot_)].add(begin, end);
        }
      }
      return;
    }
    for (const parsed_run& run : runs) {
      if (no_day_yet_ || run.start_day != last_day_) new_date(run.start_day, batch_number);
      if (alone_) {
        days_.add_alone(slot_, run);
      } else {
        slots_[static_cast<std::size_t>(slot_)].add(&run, &run + 1);
      }
    }
  }

  // A job posted, which its task shares: the task may run after the job is written.
  struct pending {
    std::shared_ptr<day_job> job;
    std::future<void> done;
  };

  // A run of another start day than the last: the window places its block.
  [[gnu::noinline]] void new_date(std::uint32_t day, std::uint64_t batch_number) {
    no_day_yet_ = false;
    last_day_ = day;
    const day_window::placement placed = window_.place(day);
    take_completed();
    slot_ = placed.slot;
    if (!placed.opened) return;
    if (alone_) {
      days_.start_alone(slot_);
      return;
    }
    held_block& block = slots_[static_cast<std::size_t>(slot_)];
    block.clear();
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
      const precounted found = take_precounted(block, done.day);
      if (found == precounted::taken) {
        runs_taken_ += block.run_count;
        block.clear();
        block.held = false;
        continue;
      }
      if (!gathering_) {
        gathering_ = std::make_unique<day_job>();
        gathering_->first_batch = block.first_batch;
      }
      const std::size_t block_runs = block.run_count;
      for (const run_range& range : block.ranges) {
        for (const parsed_run* run = range.begin; run != range.end; ++run) {
          gathering_->runs.push_back(run);
        }
      }
      gathering_->days.push_back({done.day, gathering_->runs.size()});
      block.clear();
      block.held = false;
      // Where the chunks' parses count most blocks, the few they leave are counted here as
      // long as they are short; long ones go to the workers, as do the blocks of chunks whose
      // parse counted none, and all of them where days are too long for a chunk to hold.
      runs_left_ += found == precounted::left ? block_runs : 0;
      const bool most_taken = runs_taken_ >= 3 * runs_left_;
      // Where the chunks' parses leave most blocks, their counts are not worth their cost:
      // the rest of the pass goes without.
      if (!most_taken && runs_taken_ + runs_left_ >= runs_to_judge_counts) stop_precount();
      if (found == precounted::left && gathering_->runs.size() <= most_runs_counted_here &&
          most_taken) {
        count_here();
      } else if (gathering_->runs.size() >= runs_per_job_) {
        post();
      }
    }
  }

  // Whether the parse of a complete block's chunk counted it the same (its text then goes in
  // the order of the jobs, after the blocks gathered so far), left it out, or counted none.
  enum class precounted { taken, left, none };
  precounted take_precounted(const held_block& block, std::uint32_t day) {
    if (precount_ == nullptr || block.run_count == 0) return precounted::none;
    auto* made = static_cast<day_precount::chunk_blocks*>(
        held_[static_cast<std::size_t>(block.first_batch - held_first_)].work_result());
    if (made == nullptr || !made->counted) return precounted::none;
    const parsed_run* const first = block.first();
    while (made->next < made->blocks.size() && made->blocks[made->next].first < first) {
      ++made->next;
    }
    if (made->next == made->blocks.size()) return precounted::left;
    const day_precount::block& counted = made->blocks[made->next];
    if (counted.first != first || counted.last != block.last() || counted.runs != block.run_count ||
        counted.day != day) {
      return precounted::left;
    }
    const std::size_t begin = made->next == 0 ? 0 : made->blocks[made->next - 1].text_end;
    ++made->next;
    post();
    if (!pending_.empty()) {
      day_job& last = *pending_.back().job;
      if (last.piece == &made->text && last.piece_end == begin) {
        last.piece_end = counted.text_end;
        return precounted::taken;
      }
    }
    while (pending_.size() >= most_pending_) write_oldest();
    auto job = std::make_shared<day_job>();
    job->first_batch = block.first_batch;
    job->piece = &made->text;
    job->piece_begin = begin;
    job->piece_end = counted.text_end;
    job->taken.store(true);
    job->counted.store(true);
    pending_.push_back({std::move(job), std::future<void>()});
    return precounted::taken;
  }

  // From here on the blocks are counted as if no chunk's parse counted any, and none does:
  // the alone calls may change the table that a count reads.
  void stop_precount() {
    if (precount_ == nullptr) return;
    log_.end_chunk_work();
    precount_->stop();
    precount_ = nullptr;
  }

  // The batch's chunk work goes back to the chunks' parses, which may have stopped.
  void give_back_work(const run_batch& batch) {
    if (made_precount_ != nullptr) made_precount_->give_back(batch.work_result());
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
    stop_precount();
    post();
    write_all();
    alone_ = true;
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
      held_block& block = slots_[slot];
      if (!block.held) continue;
      days_.start_alone(static_cast<int>(slot));
      for (const run_range& range : block.ranges) {
        for (const parsed_run* run = range.begin; run != range.end; ++run) {
          days_.add_alone(static_cast<int>(slot), *run);
        }
      }
      block.clear();
      block.held = false;
    }
  }

  // Counts the whole days gathered on this thread: where the chunks' parses count nearly
  // every block, the few short ones left cost less than a job's hand-over, and the blocks
  // after them need not wait for a worker.
  void count_here() {
    std::shared_ptr<day_job> job = std::move(gathering_);
    if (!job || job->days.empty()) return;
    while (pending_.size() >= most_pending_) write_oldest();
    job->taken.store(true);
    count(*job);
    pending_.push_back({std::move(job), std::future<void>()});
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
      const tally_pool::borrowed tally(tallies_);
      for (const day_job::day& day : job.days) {
        const std::span<const parsed_run* const> runs(job.runs.data() + begin,
                                                      day.runs_end - begin);
        if (!days_.count_apart(*tally, day.number, runs, *room->out)) {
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
    if (job.piece != nullptr) {
      out_.write_made_apart(
          std::string_view(*job.piece).substr(job.piece_begin, job.piece_end - job.piece_begin));
      release_batches();
      return;
    }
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
      stop_precount();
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
    if (in_use_ < needed) needed = in_use_;
    while (held_first_ < needed && !held_.empty()) {
      give_back_work(held_.front());
      held_.pop_front();
      ++held_first_;
    }
  }

  master_log_reader& log_;
  work_pool& pool_;
  day_counter& days_;
  tally_pool& tallies_;
  report_output& out_;
  const std::size_t most_pending_;
  day_precount* precount_;             ///< null when no chunk's parse counts blocks
  day_precount* const made_precount_;  ///< null when none did in this pass

  std::vector<std::unique_ptr<counting_room>> rooms_;
  std::mutex rooms_mutex_;
  std::vector<counting_room*> free_rooms_;

  // The text the pass's jobs made so far for their runs, and the runs a job holds at most.
  std::size_t made_text_ = 0;
  std::size_t made_runs_ = 0;
  std::size_t runs_per_job_ = runs_in_a_job;
  // The runs of the blocks that the chunks' parses counted, and of those they left.
  std::uint64_t runs_taken_ = 0;
  std::uint64_t runs_left_ = 0;

  // The calling thread's own.
  std::deque<run_batch> held_;
  std::uint64_t held_first_ = 0;  ///< the number of the first batch held
  static constexpr std::uint64_t no_batch = UINT64_MAX;
  std::uint64_t in_use_ = no_batch;  ///< the batch whose runs are being gathered, kept till done
  std::deque<pending> pending_;      ///< posted and not yet written, in log order
  std::unique_ptr<day_job> gathering_;
  day_window window_;
  std::array<held_block, day_window::most_held> slots_;
  bool no_day_yet_ = true;      ///< no run placed yet; a flag, since any day number may come
  std::uint32_t last_day_ = 0;  ///< the start day of the last run placed
  int slot_ = 0;                ///< the slot of the last run's block
  bool alone_ = false;          ///< the rest of the pass is counted alone
  bool job_failed_ = false;     ///< a job's failure ends the pass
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
  std::string probe;
  const bool apart = out.output_apart(probe) != nullptr;
  // Blocks are counted apart from the first chunk's parse on, so the lookups are made first.
  tally_pool tallies(days);
  std::optional<day_precount> precount;
  if (apart && log.reads_on_threads()) {
    days.prepare_apart();
    precount.emplace(days, tallies, out, log.threads(), log.chunks_at_once());
  }
  const pass_with_work pass(log, needs, precount ? &*precount : nullptr);
  work_pool* const pool = log.pool();
  if (pool != nullptr && apart) {
    if (!precount) days.prepare_apart();
    day_pass(log, *pool, days, tallies, out, precount ? &*precount : nullptr).run();
  } else {
    count_days_alone(log, days, out);
  }
}
