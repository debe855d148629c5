#include "reporter/read/parallel_run_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/host.h"
#include "reporter/read/record_scanning.h"

static_assert(scan_room + 1 <= room_after_line, "the scanners look past the end of a line");

namespace {

// Tells the CPU that the thread is waiting in a loop, where it has a way to; elsewhere the
// loop just looks again.
inline void pause_in_wait_loop() {
#if defined(__SSE2__)
  _mm_pause();
#endif
}

// A run record's line holds at least this many bytes, its line feed included, as in
// "1 1 1 1:1:1.1 1 1 1 1:1:1.1|x1{[x". A chunk's results have room for that many runs; one
// that holds more all the same is parsed in turns.
constexpr std::size_t shortest_run_line = 34;

// How long a thread without work looks for some before it sleeps: a wake-up by the system
// costs the thread that wakes it more than a chunk takes to read.
constexpr std::chrono::microseconds brief_wait{200};

// Workers that look out for work at one time; the others sleep.
constexpr int most_spinning_workers = 2;

// Chunks in the ring for a count of threads: enough that every thread has one to read or
// parse while the calling thread takes runs from others.
std::size_t ring_size(int threads) { return 2 * static_cast<std::size_t>(threads) + 2; }

}  // namespace

// A chunk of the log: whole lines, then the bytes that the next chunk takes again, then
// room_after_line zero bytes for the scanners to look at.
struct alignas(128) parallel_run_reader::chunk {
  std::unique_ptr<char[]> bytes;
  std::unique_ptr<parsed_run[]> runs;        ///< the runs of the lines parsed last, in order
  std::unique_ptr<run_readings[]> readings;  ///< their readings, in the same order
  std::size_t run_count = 0;
  std::size_t lines_end = 0;  ///< the bytes before it hold whole lines
  std::size_t filled = 0;
  std::size_t resume = 0;        ///< where the parse goes on; lines_end once it is done
  std::uint64_t file_start = 0;  ///< where its bytes begin in the file
  bool loaded = true;            ///< its bytes are in place; if not, the parse reads them first
  bool last = false;             ///< the file ended after these bytes: they hold its last line
  bool failed = false;           ///< the file ended in a failed read
  int error = 0;                 ///< why, as errno says it
  bool invalid = false;          ///< the parse stopped at a line that is not a run record
  bool parsed = false;           ///< the parse of what was read last is done
};

namespace {

// The chunk's fields are read into locals first: the zero bytes written into the lines might
// otherwise be taken to change them.
template <typename chunk>
void parse_chunk(chunk& c, std::size_t capacity) {
  char* const bytes = c.bytes.get();
  const std::size_t lines_end = c.lines_end;
  const std::size_t filled = c.filled;
  const bool last = c.last;
  parsed_run* const runs = c.runs.get();
  run_readings* const readings = c.readings.get();
  start_days days;
  std::size_t count = 0;
  std::size_t at = c.resume;
  while (at < lines_end && count < capacity) {
    // The reading ended the chunk's lines where every line can be cut.
    line_cut cut{};
    cut_line(bytes + at, filled - at, last, cut);
    char* const line = bytes + at;
    // The line's end becomes its zero byte for the scan and is put back after it, since
    // after a piece of a long line it is the next line's first byte.
    const char after = line[cut.text];
    line[cut.text] = '\0';
    run_record_parts parts;
    const bool valid = scan_run_record(line, parts);
    line[cut.text] = after;
    if (!valid) {
      c.invalid = true;
      at = lines_end;
      break;
    }
    parsed_run& run = runs[count];
    run = parsed_run_from(parts, days.of(parts.start_reading));
    run.keys = make_run_keys(run.program_name, run.program_name_length, run.argument_string(),
                             run.argument_length);
    readings[count] = run_readings{parts.start_reading, parts.end_reading};
    ++count;
    at += cut.consumed;
  }
  c.run_count = count;
  c.resume = at;
}

// The end of the whole pieces and lines among the first `filled` bytes: after the last line
// feed, and the pieces of a long line after it that can be told from what follows them.
std::size_t end_of_whole_lines(const char* bytes, std::size_t filled) {
  std::size_t end = filled;
  while (end > 0 && bytes[end - 1] != '\n') --end;
  line_cut cut;
  while (cut_line(bytes + end, filled - end, false, cut)) end += cut.consumed;
  return end;
}

}  // namespace

parallel_run_reader::parallel_run_reader(int threads, std::size_t chunk_size,
                                         int unfinished_line_pauses)
    : threads_(threads < 1 ? 1 : threads),
      chunk_size_(chunk_size < 1 ? 1 : chunk_size),
      unfinished_line_pauses_(unfinished_line_pauses) {
  chunks_ = std::vector<chunk>(ring_size(threads_));
  const std::size_t capacity = longest_line_piece + chunk_size_;
  run_capacity_ = capacity / shortest_run_line + 1;
  for (chunk& c : chunks_) {
    c.bytes = std::make_unique_for_overwrite<char[]>(capacity + room_after_line);
    c.runs = std::make_unique_for_overwrite<parsed_run[]>(run_capacity_);
    c.readings = std::make_unique_for_overwrite<run_readings[]>(run_capacity_);
  }
}

parallel_run_reader::~parallel_run_reader() { close(); }

bool parallel_run_reader::open(const std::string& path) {
  close();
  host::read_file opened = host::open_for_reading(path);
  file_ = opened.file;
  open_failure_ = std::move(opened.reason);
  if (file_ == nullptr) return false;
  next_read_ = read_done_ = next_parse_ = released_ = passed_ = 0;
  keep_from_ = keep_none;
  keeper_ = nullptr;
  side_jobs_.clear();
  reading_ = read_end_ = stop_ = consumer_waiting_ = false;
  idle_workers_ = spinning_workers_ = 0;
  next_start_ = 0;
  current_ = 0;
  current_taken_ = false;
  pass_over_ = false;
  last_result_ = result::end;
  next_run_ = runs_end_ = nullptr;
  for (chunk& c : chunks_) c.parsed = false;

  // The first chunk is read here, so that a file whose first read fails counts as not
  // opened.
  chunk& first = chunks_[0];
  read_chunk(first);
  next_read_ = read_done_ = 1;
  read_end_ = first.last;
  if (first.failed && first.filled == 0) {
    open_failure_ = std::strerror(first.error);
    close();
    return false;
  }
  // With fewer threads than asked for, or none, the calling thread does the rest itself.
  // Once one runs, the state is read under the mutex only.
  const int workers = read_end_ ? 0 : threads_ - 1;
  for (int i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this, i] { work(i + 1); });
    } catch (const std::system_error&) {
      break;
    }
  }
  return true;
}

void parallel_run_reader::close() {
  stop_threads();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  pass_over_ = true;
  last_result_ = result::end;
  next_run_ = runs_end_ = nullptr;
}

void parallel_run_reader::stop_threads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    changed();
  }
  work_to_do_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

// Only the thread that holds the reading (reading_) is here, one chunk after the other. Where
// the whole chunk lies in the file, the window of bytes before its planned end tells where
// its last line ends, and the thread that parses it reads it (load_chunk), so that the
// threads read the file at once. A chunk whose window holds no line feed, or reaches past
// the end of the file, is read here whole.
void parallel_run_reader::read_chunk(chunk& into) {
  into.file_start = next_start_;
  into.invalid = false;
  into.failed = false;
  into.last = false;
  into.error = 0;
  into.resume = 0;
  const std::size_t window = chunk_size_ < sizeof window_ ? chunk_size_ : sizeof window_;
  const std::uint64_t window_start = next_start_ + (chunk_size_ - window);
  if (host::read_at(file_, window_start, window_, window) == static_cast<long long>(window)) {
    std::size_t end = window;
    while (end > 0 && window_[end - 1] != '\n') --end;
    if (end > 0) {
      into.lines_end = into.filled = chunk_size_ - window + end;
      into.loaded = false;
      next_start_ += into.lines_end;
      return;
    }
  }
  read_whole_chunk(into);
}

void parallel_run_reader::read_whole_chunk(chunk& into) {
  char* const bytes = into.bytes.get();
  const std::size_t capacity = longest_line_piece + chunk_size_;
  std::size_t filled = 0;
  std::size_t end = 0;
  // A file that ends inside a line may be taking a record from a logger at this moment: the
  // rest of the line is looked for again, at once and then after growing pauses, before the
  // line counts as the file's last, as a log_stream does.
  for (int pause = 0;; ++pause) {
    const long long count = host::read_at(file_, next_start_, bytes, capacity);
    if (count < 0) {
      into.error = errno;
      into.failed = into.last = true;
      filled = end = 0;
      break;
    }
    if (static_cast<std::size_t>(count) > filled) pause = 0;
    filled = static_cast<std::size_t>(count);
    std::memset(bytes + filled, 0, room_after_line);
    if (filled == 0) {
      into.last = true;
      break;
    }
    end = end_of_whole_lines(bytes, filled);
    if (filled == capacity || end == filled) break;
    if (pause > unfinished_line_pauses_) {
      into.last = true;
      end = filled;
      break;
    }
    pause_before_look(pause);
  }
  into.filled = filled;
  into.lines_end = end;
  into.loaded = true;
  std::memset(bytes + filled, 0, room_after_line);
  next_start_ += end;
}

// The bytes that read_chunk placed are in the file for good, as a log is only appended to;
// a file that no longer holds them ends the pass in a failed read.
void parallel_run_reader::load_chunk(chunk& c) {
  char* const bytes = c.bytes.get();
  const long long count = host::read_at(file_, c.file_start, bytes, c.lines_end);
  if (count != static_cast<long long>(c.lines_end)) {
    c.error = count < 0 ? errno : EIO;
    c.failed = c.last = true;
    c.lines_end = c.filled = 0;
  }
  std::memset(bytes + c.filled, 0, room_after_line);
  c.loaded = true;
}

bool parallel_run_reader::do_a_job(std::unique_lock<std::mutex>& lock, bool reading_first,
                                   int thread) {
  const std::size_t ring = chunks_.size();
  const bool can_read = !stop_ && !reading_ && !read_end_ && next_read_ < released_ + ring;
  const bool can_parse = !stop_ && next_parse_ < read_done_;
  if (can_read && (reading_first || !can_parse)) {
    chunk& c = chunks_[next_read_ % ring];
    ++next_read_;
    reading_ = true;
    c.parsed = false;
    lock.unlock();
    read_chunk(c);
    lock.lock();
    reading_ = false;
    ++read_done_;
    changed();
    // Its parse waits for a thread, and the calling one may be waiting for this chunk.
    if (c.last) {
      read_end_ = true;
      work_to_do_.notify_all();
    } else if (idle_workers_ > 0 &&
               read_done_ - next_parse_ > static_cast<std::uint64_t>(spinning_workers_)) {
      work_to_do_.notify_one();
    }
    if (consumer_waiting_) current_ready_.notify_one();
    return true;
  }
  if (can_parse) {
    chunk& c = chunks_[next_parse_ % ring];
    ++next_parse_;
    lock.unlock();
    if (!c.loaded) load_chunk(c);
    parse_chunk(c, run_capacity_);
    lock.lock();
    c.parsed = true;
    changed();
    if (consumer_waiting_ && &c == &chunks_[current_ % ring]) current_ready_.notify_one();
    return true;
  }
  // The calling thread takes a side job only when every chunk is kept: it has nothing else to
  // wait for, and a job may be what lets a chunk go.
  const bool ring_full = next_read_ == released_ + ring;
  if (!side_jobs_.empty() && (thread != 0 || ring_full)) {
    side_job* const job = side_jobs_.front();
    side_jobs_.pop_front();
    if (!side_jobs_.empty() && idle_workers_ > 0 && spinning_workers_ == 0) {
      work_to_do_.notify_one();
    }
    lock.unlock();
    job->run(thread);
    lock.lock();
    return true;
  }
  return false;
}

// Every change is made under the mutex, so one that wait_briefly has not seen when it takes
// the mutex again has not happened, and a thread that then sleeps is woken for it.
bool parallel_run_reader::wait_briefly(std::unique_lock<std::mutex>& lock) {
  const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
  lock.unlock();
  const auto until = std::chrono::steady_clock::now() + brief_wait;
  bool changed = false;
  for (int round = 1; !changed; ++round) {
    pause_in_wait_loop();
    changed = changes_.load(std::memory_order_relaxed) != seen;
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  lock.lock();
  return changes_.load(std::memory_order_relaxed) != seen;
}

// A worker reads before it parses, so that the file is read on without a pause while
// chunks are free, and takes side jobs when there is neither. It stays until the threads
// stop, and does the side jobs still waiting then.
void parallel_run_reader::work(int thread) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_ || !side_jobs_.empty()) {
    if (do_a_job(lock, true, thread) || stop_) continue;
    // With every chunk waiting for the calling thread, or the whole log parsed, there is
    // nothing to do for a while; otherwise the next read is under way, and one or two
    // workers look out for it.
    const bool ring_full = next_read_ == released_ + chunks_.size();
    const bool all_parsed = read_end_ && next_parse_ == read_done_;
    if (!ring_full && !all_parsed && spinning_workers_ < most_spinning_workers) {
      ++spinning_workers_;
      const bool changed = wait_briefly(lock);
      --spinning_workers_;
      if (changed) continue;
    }
    ++idle_workers_;
    work_to_do_.wait(lock);
    --idle_workers_;
  }
}

// The calling thread parses before it reads: the chunk it waits for may be among those
// waiting for a parse.
void parallel_run_reader::wait_for_current(std::unique_lock<std::mutex>& lock) {
  // A kept chunk stays parsed in its place until the chunk a ring later is read into it.
  const chunk& c = chunks_[current_ % chunks_.size()];
  while (current_ >= read_done_ || !c.parsed) {
    if (do_a_job(lock, false, 0) || wait_briefly(lock)) continue;
    if (keeper_ != nullptr && current_ >= read_done_ && next_read_ == released_ + chunks_.size()) {
      // Without the mutex the others go on: what they did meanwhile is looked at again,
      // since their wake-ups found no one waiting.
      const std::uint64_t seen = changes_.load(std::memory_order_relaxed);
      lock.unlock();
      const bool let_go = keeper_->let_go_of_kept_chunks();
      lock.lock();
      if (let_go || changes_.load(std::memory_order_relaxed) != seen) continue;
    }
    consumer_waiting_ = true;
    current_ready_.wait(lock);
    consumer_waiting_ = false;
  }
}

std::size_t parallel_run_reader::chunks_in_ring() const { return chunks_.size(); }

bool parallel_run_reader::runs_stay() const {
  const chunk& c = chunks_[current_ % chunks_.size()];
  return c.resume == c.lines_end;
}

void parallel_run_reader::release_current() {
  std::lock_guard<std::mutex> lock(mutex_);
  passed_ = current_ + 1;
  let_go_of_passed();
}

void parallel_run_reader::keep_chunks_from(std::uint64_t first) {
  std::lock_guard<std::mutex> lock(mutex_);
  keep_from_ = first;
  let_go_of_passed();
}

void parallel_run_reader::let_go_of_passed() {
  const std::uint64_t until = passed_ < keep_from_ ? passed_ : keep_from_;
  if (until <= released_) return;
  const std::size_t ring = chunks_.size();
  released_ = until;
  changed();
  // A free chunk is a read to do, unless a read is under way, which then goes on. A worker
  // that sleeps is woken once half the ring is free, so that it reads on for a while; the
  // calling thread, when it waits for a chunk that had no room, may read it itself.
  if (!reading_ && !read_end_ && idle_workers_ > 0 && released_ + ring - next_read_ >= ring / 2) {
    work_to_do_.notify_one();
  }
  if (consumer_waiting_) current_ready_.notify_one();
}

// A worker is woken only for a job that finds none waiting and no worker looking out: one
// that finds others waiting is taken by a worker that is awake, and each worker that takes a
// job wakes the next while jobs wait (do_a_job), so that the waking costs the workers, not
// the calling thread.
void parallel_run_reader::post(side_job& job) {
  std::lock_guard<std::mutex> lock(mutex_);
  side_jobs_.push_back(&job);
  changed();
  if (side_jobs_.size() == 1 && idle_workers_ > 0 && spinning_workers_ == 0) {
    work_to_do_.notify_one();
  }
}

bool parallel_run_reader::run_a_side_job() {
  side_job* job = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (side_jobs_.empty()) return false;
    job = side_jobs_.front();
    side_jobs_.pop_front();
    changed();
  }
  job->run(0);
  return true;
}

parallel_run_reader::result parallel_run_reader::next_from_chunks(const parsed_run*& run) {
  while (!pass_over_) {
    chunk& c = chunks_[current_ % chunks_.size()];
    if (!current_taken_) {
      std::unique_lock<std::mutex> lock(mutex_);
      wait_for_current(lock);
      current_taken_ = true;
    } else if (c.resume < c.lines_end) {
      // A chunk of more runs than its results hold: the rest is parsed here.
      parse_chunk(c, run_capacity_);
    } else if (c.invalid) {
      pass_over_ = true;
      stop_threads();
      return result::invalid_line;
    } else if (c.last) {
      pass_over_ = true;
      last_result_ = c.failed ? result::read_failed : result::end;
      stop_threads();
      break;
    } else {
      release_current();
      ++current_;
      current_taken_ = false;
      continue;
    }
    next_run_ = c.runs.get();
    runs_end_ = next_run_ + c.run_count;
    current_runs_ = c.runs.get();
    current_readings_ = c.readings.get();
    if (next_run_ != runs_end_) {
      run = next_run_++;
      return result::run;
    }
  }
  return last_result_;
}
