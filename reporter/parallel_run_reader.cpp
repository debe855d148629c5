#include "reporter/parallel_run_reader.h"

#include <emmintrin.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/host.h"
#include "reporter/record_scanning.h"

static_assert(scan_room + 1 <= room_after_line, "the scanners look past the end of a line");

namespace {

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
  std::size_t resume = 0;  ///< where the parse goes on; lines_end once it is done
  bool last = false;       ///< the file ended after these bytes: they hold its last line
  bool failed = false;     ///< the file ended in a failed read
  bool invalid = false;    ///< the parse stopped at a line that is not a run record
  chunk_state state = chunk_state::free;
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
    run.elapsed = parts.elapsed;
    run.program_name = parts.program_name;
    run.program_name_length = static_cast<std::uint8_t>(parts.program_name_length < kept_name_length
                                                            ? parts.program_name_length
                                                            : kept_name_length);
    run.argument_offset = static_cast<std::uint16_t>(parts.argument_string - parts.program_name);
    run.argument_length = static_cast<std::uint8_t>(
        parts.argument_string_length < kept_argument_length ? parts.argument_string_length
                                                            : kept_argument_length);
    run.start_day = days.of(parts.start_reading);
    run.keys = make_run_keys(run.program_name, run.program_name_length, parts.argument_string,
                             run.argument_length);
    readings[count] = run_readings{parts.start_reading, parts.end_reading};
    ++count;
    at += cut.consumed;
  }
  c.run_count = count;
  c.resume = at;
}

}  // namespace

parallel_run_reader::parallel_run_reader(int threads, std::size_t chunk_size)
    : threads_(threads < 1 ? 1 : threads), chunk_size_(chunk_size < 1 ? 1 : chunk_size) {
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
  next_read_ = read_done_ = next_parse_ = released_ = 0;
  reading_ = read_end_ = stop_ = consumer_waiting_ = false;
  idle_workers_ = spinning_workers_ = 0;
  carry_length_ = 0;
  current_ = 0;
  current_taken_ = false;
  pass_over_ = false;
  last_result_ = result::end;
  next_run_ = runs_end_ = nullptr;
  for (chunk& c : chunks_) c.state = chunk_state::free;

  // The first chunk is read here, so that a file that cannot be read from its start (a
  // directory) counts as not opened.
  chunk& first = chunks_[0];
  read_chunk(first);
  first.state = chunk_state::read;
  next_read_ = read_done_ = 1;
  read_end_ = first.last;
  if (first.failed && first.filled == 0) {
    open_failure_ = std::strerror(read_error_);
    close();
    return false;
  }
  // With fewer threads than asked for, or none, the calling thread does the rest itself.
  // Once one runs, the state is read under the mutex only.
  const int workers = read_end_ ? 0 : threads_ - 1;
  for (int i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { work(); });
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

// Only the thread that holds the reading (reading_) is here.
void parallel_run_reader::read_chunk(chunk& into) {
  char* const bytes = into.bytes.get();
  const std::size_t kept = carry_length_;
  std::memcpy(bytes, carry_, kept);
  std::size_t count = std::fread(bytes + kept, 1, chunk_size_, file_);
  // A file that ends inside a line may be taking a record from a logger at this moment: the
  // rest of the line is looked for again, at once and then after growing pauses, before the
  // line counts as the file's last, as a log_stream does.
  for (int pause = 0;
       count == 0 && kept > 0 && !std::ferror(file_) && pause <= log_stream::unfinished_line_pauses;
       ++pause) {
    if (pause > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1 << (pause - 1)));
    look_at_the_file_again(file_);
    count = std::fread(bytes + kept, 1, chunk_size_, file_);
  }
  into.filled = kept + count;
  into.last = count == 0;
  into.failed = into.last && std::ferror(file_) != 0;
  if (into.failed) read_error_ = errno;
  into.invalid = false;
  into.resume = 0;
  std::memset(bytes + into.filled, 0, room_after_line);
  if (into.last) {
    into.lines_end = into.filled;
    carry_length_ = 0;
    return;
  }
  // The chunk's lines end after its last line feed and the pieces of a long line that can
  // be told from what follows it; the rest waits for the next chunk.
  std::size_t end = into.filled;
  while (end > 0 && bytes[end - 1] != '\n') --end;
  line_cut cut;
  while (cut_line(bytes + end, into.filled - end, false, cut)) end += cut.consumed;
  into.lines_end = end;
  carry_length_ = into.filled - end;
  std::memcpy(carry_, bytes + end, carry_length_);
}

bool parallel_run_reader::do_a_job(std::unique_lock<std::mutex>& lock, bool reading_first) {
  const std::size_t ring = chunks_.size();
  const bool can_read = !reading_ && !read_end_ && next_read_ < released_ + ring;
  const bool can_parse = next_parse_ < read_done_;
  if (can_read && (reading_first || !can_parse)) {
    chunk& c = chunks_[next_read_ % ring];
    ++next_read_;
    reading_ = true;
    c.state = chunk_state::reading;
    lock.unlock();
    read_chunk(c);
    lock.lock();
    reading_ = false;
    c.state = chunk_state::read;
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
    c.state = chunk_state::parsing;
    lock.unlock();
    parse_chunk(c, run_capacity_);
    lock.lock();
    c.state = chunk_state::parsed;
    changed();
    if (consumer_waiting_ && &c == &chunks_[current_ % ring]) current_ready_.notify_one();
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
    _mm_pause();
    changed = changes_.load(std::memory_order_relaxed) != seen;
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  lock.lock();
  return changes_.load(std::memory_order_relaxed) != seen;
}

// A worker reads before it parses, so that the file is read on without a pause while
// chunks are free.
void parallel_run_reader::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (do_a_job(lock, true)) continue;
    if (read_end_ && next_parse_ == read_done_) return;
    // With every chunk waiting for the calling thread there is nothing to do for a while;
    // otherwise the next read is under way, and one or two workers look out for it.
    const bool ring_full = next_read_ == released_ + chunks_.size();
    if (!ring_full && spinning_workers_ < most_spinning_workers) {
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
  const chunk& c = chunks_[current_ % chunks_.size()];
  while (c.state != chunk_state::parsed) {
    if (do_a_job(lock, false) || wait_briefly(lock)) continue;
    consumer_waiting_ = true;
    current_ready_.wait(lock);
    consumer_waiting_ = false;
  }
}

const run_readings& parallel_run_reader::readings_of(const parsed_run* run) const {
  const chunk& c = chunks_[current_ % chunks_.size()];
  return c.readings[static_cast<std::size_t>(run - c.runs.get())];
}

void parallel_run_reader::release_current() {
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_[current_ % chunks_.size()].state = chunk_state::free;
  ++released_;
  changed();
  // A free chunk is a read to do, unless a read is under way, which then goes on. A worker
  // that sleeps is woken once half the ring is free, so that it reads on for a while.
  const std::size_t ring = chunks_.size();
  if (!reading_ && !read_end_ && idle_workers_ > 0 && released_ + ring - next_read_ >= ring / 2) {
    work_to_do_.notify_one();
  }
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
    if (next_run_ != runs_end_) {
      run = next_run_++;
      return result::run;
    }
  }
  return last_result_;
}
