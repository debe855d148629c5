#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "reporter/read/chunk_work.h"
#include "reporter/read/default_init_allocator.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/parsed_run.h"

/// Which lines a parse keeps and what it reads of them.
struct parse_rules {
  pass_needs needs;
  /// The selected start days as signed day numbers, which order the dates before 1900 too.
  std::int32_t since_day = INT32_MIN;
  std::int32_t until_day = INT32_MAX;
  /// An invalid line is counted and passed over; else it ends the parse.
  bool skip_invalid = false;
};

/// The runs parsed from a chunk. A run's fields that its pass did not ask for are never
/// written, so they are not zeroed first either.
using chunk_runs = std::vector<parsed_run, default_init_allocator<parsed_run>>;

/// A piece of the master log that ends where a line begins: whole lines, then the bytes
/// that the next chunk takes again, then room_after_line zero bytes for the scanners. Its
/// lines are the lines that a log_stream would hand out from the same bytes, pieces of long
/// lines and a last line without a line end included.
struct log_chunk {
  std::unique_ptr<char[]> bytes;
  std::uint64_t file_start = 0;  ///< where its bytes begin in the file
  std::size_t lines_end = 0;     ///< the bytes before it hold whole lines
  std::size_t filled = 0;
  bool loaded = true;           ///< its bytes are in place; if not, the parse reads them first
  bool starts_in_line = false;  ///< its first bytes go on with a line of the file begun before
  bool last = false;            ///< the file ended after these bytes: they hold its last line
  bool failed = false;          ///< the file ended in a failed read
  int error = 0;                ///< why, as errno says it

  // What the parse found: the runs that the period selects, in log order, the valid lines
  // before the first invalid one or the end, and the span of the runs' start days.
  chunk_runs runs;
  std::vector<run_facts> facts;  ///< what the runs' facts point to, in a pass that reads them
  std::uint32_t lines = 0;
  bool invalid = false;  ///< the parse stopped at a line that is not a run record
  std::uint32_t first_day = 0xffffffffu;
  std::uint32_t last_day = 0;
  // The invalid lines passed over, counted as lines of the file: a long line whose pieces
  // are invalid counts once. A line of the file may begin in the chunk before and go on
  // into the next one, so the reader joins the counts at the chunk ends.
  std::uint32_t invalid_lines = 0;    ///< lines of the file with an invalid piece in the chunk
  bool carried_line_invalid = false;  ///< one of them is the line begun in the chunk before
  bool ends_in_line = false;          ///< its last line of the file goes on in the next chunk
  bool open_line_invalid = false;     ///< that line has an invalid piece in this chunk
  bool within_one_line = false;       ///< it holds no line end: all of it is one line's
  /// What the pass's chunk work made of the runs, if it has one and made anything.
  chunk_work::result* work_result = nullptr;

  /// The number of the parse that may still be done, 0 when it is taken: whichever thread
  /// takes it first does it (take_parse).
  std::atomic<std::uint64_t> parse_ticket{0};
  bool take_parse(std::uint64_t ticket) { return parse_ticket.compare_exchange_strong(ticket, 0); }
};

/// Where the chunks of a log begin and end, found in order on one thread, and how they are
/// filled. Only one thread plans; any thread may parse a chunk once it is planned.
class chunk_planner {
 public:
  /// Chunks of about `chunk_size` bytes; `unfinished_line_pauses` as for a log_stream.
  chunk_planner(std::size_t chunk_size, int unfinished_line_pauses)
      : chunk_size_(chunk_size < 1 ? 1 : chunk_size),
        unfinished_line_pauses_(unfinished_line_pauses) {}

  /// Bytes a chunk holds at most, the room after them left out.
  std::size_t capacity() const { return longest_line_piece + chunk_size_; }
  /// Starts again from the start of `file`.
  void restart(std::FILE* file) {
    file_ = file;
    next_start_ = 0;
    in_line_ = false;
  }
  /// Finds where the next chunk ends. Where the whole chunk lies in the file, the window of
  /// bytes before its planned end tells where its last line ends, and the parse reads it,
  /// or with `load_now` its bytes are read here with the window, in one read; otherwise it
  /// is read here whole. The chunk's lines are the same either way.
  void plan(log_chunk& into, bool load_now = false);

  /// Reads the bytes of a chunk that plan left to the parse, then parses it into its runs.
  static void parse(std::FILE* file, log_chunk& chunk, const parse_rules& rules);
  /// Reads the bytes of a chunk that plan left to the parse; a chunk whose bytes are in
  /// place is left as it is.
  static void load(std::FILE* file, log_chunk& chunk);

 private:
  void read_whole(log_chunk& into);

  const std::size_t chunk_size_;
  const int unfinished_line_pauses_;
  std::FILE* file_ = nullptr;
  std::uint64_t next_start_ = 0;
  bool in_line_ = false;  ///< the next chunk begins inside a line of the file
  char window_[1024];
};

/// The chunks of a reader, reused once given back. Any thread may give one back.
class chunk_ring {
 public:
  explicit chunk_ring(std::size_t chunk_capacity) : chunk_capacity_(chunk_capacity) {}

  /// A chunk given back, or a new one while fewer than `most` were made; null otherwise.
  log_chunk* take(std::size_t most);
  /// A new chunk, however many there are.
  log_chunk* make();
  void give_back(log_chunk* chunk);

 private:
  const std::size_t chunk_capacity_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<log_chunk>> chunks_;
  std::vector<log_chunk*> free_;
};
