#include "reporter/read/log_chunk.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/host.h"
#include "reporter/read/parse_loop.h"

static_assert(scan_room + 1 <= room_after_line, "the scanners look past the end of a line");
static_assert(room_after_line >= 15, "a field's copy reads up to 15 bytes past it");

namespace {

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

void chunk_planner::plan(log_chunk& into, bool load_now) {
  into.file_start = next_start_;
  into.starts_in_line = in_line_;
  into.invalid = into.failed = into.last = false;
  into.error = 0;
  const std::size_t window = chunk_size_ < sizeof window_ ? chunk_size_ : sizeof window_;
  const std::size_t window_start = chunk_size_ - window;
  // Loaded now, the chunk's bytes are read at once and the window is their end; else only
  // the window is read, and the parse reads the bytes on its own thread.
  char* const read_into = load_now ? into.bytes.get() : window_;
  const std::size_t read_from = load_now ? 0 : window_start;
  const std::size_t read_size = load_now ? chunk_size_ : window;
  if (host::read_at(file_, next_start_ + read_from, read_into, read_size) ==
      static_cast<long long>(read_size)) {
    const char* const window_bytes = read_into + (window_start - read_from);
    std::size_t end = window;
    while (end > 0 && window_bytes[end - 1] != '\n') --end;
    if (end > 0) {
      into.lines_end = into.filled = window_start + end;
      into.loaded = load_now;
      if (load_now) std::memset(into.bytes.get() + into.filled, 0, room_after_line);
      next_start_ += into.lines_end;
      in_line_ = false;
      return;
    }
  }
  read_whole(into);
}

void chunk_planner::read_whole(log_chunk& into) {
  char* const bytes = into.bytes.get();
  const std::size_t most = capacity();
  std::size_t filled = 0;
  std::size_t end = 0;
  // A file that ends inside a line may be taking a record from a logger at this moment: the
  // rest of the line is looked for again, at once and then after growing pauses, before the
  // line counts as the file's last, as a log_stream does.
  for (int pause = 0;; ++pause) {
    const long long count = host::read_at(file_, next_start_, bytes, most);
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
    if (filled == most || end == filled) break;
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
  next_start_ += end;
  if (end > 0) in_line_ = bytes[end - 1] != '\n';
}

// The bytes that plan placed are in the file for good, as a log is only appended to; a file
// that no longer holds them ends the pass in a failed read.
void chunk_planner::load(std::FILE* file, log_chunk& c) {
  if (c.loaded) return;
  char* const bytes = c.bytes.get();
  const long long count = host::read_at(file, c.file_start, bytes, c.lines_end);
  if (count != static_cast<long long>(c.lines_end)) {
    c.error = count < 0 ? errno : EIO;
    c.failed = c.last = true;
    c.lines_end = c.filled = 0;
  }
  std::memset(bytes + c.filled, 0, room_after_line);
  c.loaded = true;
}

void chunk_planner::parse(std::FILE* file, log_chunk& c, const parse_rules& rules) {
  load(file, c);
  parse_loop::chunk_sink sink(c, rules.needs);
  parse_loop::parse_chunk(c, rules, sink);
}

log_chunk* chunk_ring::take(std::size_t most) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_.empty()) {
      log_chunk* const chunk = free_.back();
      free_.pop_back();
      return chunk;
    }
    if (chunks_.size() >= most) return nullptr;
  }
  return make();
}

log_chunk* chunk_ring::make() {
  auto chunk = std::make_unique<log_chunk>();
  chunk->bytes = std::make_unique_for_overwrite<char[]>(chunk_capacity_ + room_after_line);
  // Room for every run the chunk can hold, taken here rather than grown by the thread that
  // parses it: memory that a thread's allocations leave behind serves that thread alone, and
  // only the part written is ever resident.
  chunk->runs.reserve(chunk_capacity_ / parse_loop::shortest_run_line + 1);
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_.push_back(std::move(chunk));
  return chunks_.back().get();
}

void chunk_ring::give_back(log_chunk* chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(chunk);
}
