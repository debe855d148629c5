#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "reporter/read/log_stream.h"
#include "reporter/read/parsed_run.h"

/// The master log read in chunks that several threads parse at once, handed out run by run
/// in log order on the calling thread. Each chunk ends where a line begins, so its lines are
/// the lines that a log_stream would hand out from the same bytes, pieces of long lines and
/// a last line without a line end included; and a log that ends inside a line is looked at
/// again for the rest of it, as a log_stream does. Where each chunk ends is found in order,
/// one chunk at a time, by whichever thread is free; the thread that parses a chunk reads its
/// bytes, so that the threads read the file at once. The chunks wait in a ring of fixed size,
/// so memory does not grow with the log.
class parallel_run_reader {
 public:
  /// A reader that uses `threads` threads in all, the calling one included (at least 1),
  /// reads the file `chunk_size` bytes at a time, and makes the pauses of a log_stream for
  /// the rest of a last line. Takes the memory of all its chunks at once.
  parallel_run_reader(int threads, std::size_t chunk_size, int unfinished_line_pauses);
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
  const run_readings& readings_of(const parsed_run* run) const {
    return current_readings_[run - current_runs_];
  }

  /// The chunk that the run handed out last came from, counted from 0 in each pass.
  std::uint64_t chunk_number() const { return current_; }
  /// True when the runs of the chunk at hand stay where they are while the chunk is kept
  /// (keep_chunks_from); false for a chunk of more runs than its results hold, whose runs
  /// are parsed in turns into the same place.
  bool runs_stay() const;
  /// Threads in all, the calling one included, as asked for.
  int thread_count() const { return threads_; }
  /// Chunks in the ring: no more than this many are read ahead and kept together.
  std::size_t chunks_in_ring() const;

  /// Keeps the chunks from number `first` on when the calling thread is done with them, so
  /// that the runs handed out from them stay valid on any thread until they are let go by a
  /// later call; keep_none lets every chunk go that the calling thread is done with. A chunk
  /// already let go cannot be kept again. Any thread may call it; each pass starts with
  /// keep_none.
  void keep_chunks_from(std::uint64_t first);
  static constexpr std::uint64_t keep_none = ~std::uint64_t{0};

  /// What keeps chunks, asked to let some go when the calling thread would otherwise wait for
  /// a chunk that has no room (runs it does not take, outside a period, pass chunks by).
  class keeper {
   public:
    /// On the calling thread, between two runs it takes; true when it let some go.
    virtual bool let_go_of_kept_chunks() = 0;

   protected:
    ~keeper() = default;
  };
  /// The keeper of this pass (null: none); each pass starts with none.
  void set_keeper(keeper* chunk_keeper) { keeper_ = chunk_keeper; }

  /// Work for the threads besides reading and parsing. A job that is posted runs once, on
  /// one of the threads, or on the calling thread while it waits or when it calls
  /// run_a_side_job. `thread` tells which: 0 for the calling thread, 1 up to thread_count()
  /// - 1 for the others, so that a job may use what belongs to that thread. run() must not
  /// throw.
  class side_job {
   public:
    virtual void run(int thread) = 0;

   protected:
    ~side_job() = default;
  };
  /// Hands a job to the threads; it stays the caller's, and must stay until it has run. The
  /// jobs of a pass all run before the threads stop, at the end of the pass or on close.
  void post(side_job& job);
  /// Runs a posted job that no thread has taken yet on the calling thread (thread 0); false
  /// when none is waiting.
  bool run_a_side_job();

 private:
  struct chunk;

  result next_from_chunks(const parsed_run*& run);
  // Waits until the chunk the calling thread takes runs from next is parsed, reading and
  // parsing chunks meanwhile where they are waiting to be.
  void wait_for_current(std::unique_lock<std::mutex>& lock);
  void release_current();
  // Frees the chunks that the calling thread is done with and that are not kept, in order.
  void let_go_of_passed();
  void work(int thread);
  // Takes a read, a parse or a side job that is waiting to be done, and does it on `thread`;
  // false when none is.
  bool do_a_job(std::unique_lock<std::mutex>& lock, bool reading_first, int thread);
  void read_chunk(chunk& into);
  void read_whole_chunk(chunk& into);
  void load_chunk(chunk& c);
  void stop_threads();
  // Waits a little, without the mutex, for another thread to change the state; true when one
  // did.
  bool wait_briefly(std::unique_lock<std::mutex>& lock);
  void changed() { changes_.fetch_add(1, std::memory_order_relaxed); }

  const int threads_;
  const std::size_t chunk_size_;
  const int unfinished_line_pauses_;
  std::size_t run_capacity_ = 0;  ///< runs that a chunk's results hold
  std::FILE* file_ = nullptr;
  std::string open_failure_;
  std::vector<chunk> chunks_;
  std::vector<std::thread> workers_;

  // Where the next chunk begins in the file, and the bytes before its planned end; only the
  // thread that reads the file uses them.
  std::uint64_t next_start_ = 0;
  char window_[1024];

  // Chunk n of a pass waits in chunks_[n % chunks_.size()]. The mutex guards the counts and
  // whether a chunk is parsed; a chunk's contents belong to the one thread that the counts
  // let in: the reading thread, then the one that parses it, then the calling thread.
  std::mutex mutex_;
  std::condition_variable work_to_do_;
  std::condition_variable current_ready_;
  std::uint64_t next_read_ = 0;  ///< the next chunk to read
  std::uint64_t read_done_ = 0;  ///< chunks read; those from next_parse_ on wait for a parse
  std::uint64_t next_parse_ = 0;
  std::uint64_t released_ = 0;  ///< chunks taken runs from and freed
  std::uint64_t passed_ = 0;    ///< chunks the calling thread is done with
  std::uint64_t keep_from_ = keep_none;
  std::deque<side_job*> side_jobs_;
  keeper* keeper_ = nullptr;  ///< used by the calling thread alone
  bool reading_ = false;      ///< a thread is reading the file
  bool read_end_ = false;     ///< the last chunk of the log is read: it is next_read_ - 1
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
  const parsed_run* current_runs_ = nullptr;  ///< the results of the chunk at hand
  const run_readings* current_readings_ = nullptr;
};
