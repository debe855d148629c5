#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reporter/log_stream.h"
#include "reporter/parsed_run.h"

/// The master log read in chunks that several threads parse at once, handed out run by run
/// in log order on the calling thread. Each chunk ends where a line begins, so its lines are
/// the lines that a log_stream would hand out from the same bytes, pieces of long lines and
/// a last line without a line end included; and a log that ends inside a line is looked at
/// again for the rest of it, as a log_stream does. The file is read in order, one chunk at a
/// time, by whichever thread is free; the chunks wait in a ring of fixed size, so memory
/// does not grow with the log.
class parallel_run_reader {
 public:
  /// A reader that uses `threads` threads in all, the calling one included (at least 1), and
  /// reads the file `chunk_size` bytes at a time. Takes the memory of all its chunks at once.
  parallel_run_reader(int threads, std::size_t chunk_size);
  ~parallel_run_reader();
  parallel_run_reader(const parallel_run_reader&) = delete;
  parallel_run_reader& operator=(const parallel_run_reader&) = delete;

  /// Opens the file from its start and starts the threads; false when it cannot be opened
  /// or read, as for log_stream::open (see open_failure).
  bool open(const std::string& path);
  /// Why the last open failed, as the host says it ("Permission denied").
  const std::string& open_failure() const { return open_failure_; }
  /// Stops the threads and closes the file.
  void close();

  enum class result { run, invalid_line, end, read_failed };

  /// The next line of the log: a run record (`run` then points to it until the next call), a
  /// line that is not one, or the end of the log, after which every call gives the end
  /// again. A failed read of the file comes after every line read before it. After an
  /// invalid line the pass is over: the next calls give the end.
  result next(const parsed_run*& run) {
    if (next_run_ != runs_end_) {
      run = next_run_++;
      return result::run;
    }
    return next_from_chunks(run);
  }

  /// True when the run handed out last is the last one of its chunk at hand, which the next
  /// call gives up.
  bool chunk_done() const { return next_run_ == runs_end_; }
  /// The readings of the run handed out last.
  const run_readings& readings_of(const parsed_run* run) const;

 private:
  struct chunk;
  enum class chunk_state : std::uint8_t { free, reading, read, parsing, parsed };

  result next_from_chunks(const parsed_run*& run);
  // Waits until the chunk the calling thread takes runs from next is parsed, reading and
  // parsing chunks meanwhile where they are waiting to be.
  void wait_for_current(std::unique_lock<std::mutex>& lock);
  void release_current();
  void work();
  // Takes a read or a parse that is waiting to be done, and does it; false when none is.
  bool do_a_job(std::unique_lock<std::mutex>& lock, bool reading_first);
  void read_chunk(chunk& into);
  void stop_threads();
  // Waits a little, without the mutex, for another thread to change the state; true when one
  // did.
  bool wait_briefly(std::unique_lock<std::mutex>& lock);
  void changed() { changes_.fetch_add(1, std::memory_order_relaxed); }

  const int threads_;
  const std::size_t chunk_size_;
  std::size_t run_capacity_ = 0;  ///< runs that a chunk's results hold
  std::FILE* file_ = nullptr;
  std::string open_failure_;
  std::vector<chunk> chunks_;
  std::vector<std::thread> workers_;

  // The bytes after the last line that a chunk holds whole, taken by the next chunk; only
  // the thread that reads the file uses them.
  char carry_[longest_line_piece];
  std::size_t carry_length_ = 0;
  int read_error_ = 0;

  // Chunk n of a pass waits in chunks_[n % chunks_.size()]. The mutex guards the counts and
  // the chunks' states; a chunk's contents belong to the one thread that its state lets in.
  std::mutex mutex_;
  std::condition_variable work_to_do_;
  std::condition_variable current_ready_;
  std::uint64_t next_read_ = 0;  ///< the next chunk to read
  std::uint64_t read_done_ = 0;  ///< chunks read; those from next_parse_ on wait for a parse
  std::uint64_t next_parse_ = 0;
  std::uint64_t released_ = 0;  ///< chunks taken runs from and freed
  bool reading_ = false;        ///< a thread is reading the file
  bool read_end_ = false;       ///< the last chunk of the log is read: it is next_read_ - 1
  bool stop_ = false;
  bool consumer_waiting_ = false;          ///< the calling thread waits for the chunk it needs
  int idle_workers_ = 0;                   ///< workers that sleep until there is work
  int spinning_workers_ = 0;               ///< workers in wait_briefly
  std::atomic<std::uint64_t> changes_{0};  ///< counts the changes of the state

  // Kept by the calling thread alone.
  std::uint64_t current_ = 0;  ///< the chunk that runs are taken from
  bool current_taken_ = false;
  bool pass_over_ = true;
  result last_result_ = result::end;
  const parsed_run* next_run_ = nullptr;
  const parsed_run* runs_end_ = nullptr;
};
