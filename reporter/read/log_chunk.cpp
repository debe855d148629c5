#include "reporter/read/log_chunk.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "common/host.h"
#include "reporter/read/record_scanning.h"

static_assert(scan_room + 1 <= room_after_line, "the scanners look past the end of a line");
static_assert(room_after_line >= 15, "a field's copy reads up to 15 bytes past it");

namespace {

// A valid run record holds two readings of seven numbers, a bar, a number and a name of one
// character between "{[" and its end: over 30 bytes. Half as many bounds the lines a
// chunk's bytes can hold that are valid.
constexpr std::size_t shortest_run_line = 16;

// The end of the whole pieces and lines among the first `filled` bytes: after the last line
// feed, and the pieces of a long line after it that can be told from what follows them.
std::size_t end_of_whole_lines(const char* bytes, std::size_t filled) {
  std::size_t end = filled;
  while (end > 0 && bytes[end - 1] != '\n') --end;
  line_cut cut;
  while (cut_line(bytes + end, filled - end, false, cut)) end += cut.consumed;
  return end;
}

// The bytes that plan placed are in the file for good, as a log is only appended to; a file
// that no longer holds them ends the pass in a failed read.
void load(std::FILE* file, log_chunk& c) {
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

// A run as the pass needs it, from the parts of its line.
template <bool readings, bool task_keys>
void fill_run(parsed_run& run, const run_record_parts& parts, std::uint32_t start_day) {
  run.elapsed = parts.elapsed;
  run.program_name = parts.program_name;
  run.argument_string = parts.argument_string;
  run.program_name_length = static_cast<std::uint32_t>(parts.program_name_length);
  run.argument_length =
      task_keys || readings ? static_cast<std::uint32_t>(parts.argument_string_length) : 0;
  run.start_day = start_day;
  run.start_reading = parts.start_reading;
  run.end_reading = readings ? parts.end_reading : logged_reading{};
  if constexpr (task_keys) {
    run.keys = make_run_keys(run.program_name, run.kept_program_name_length(), run.argument_string,
                             run.kept_argument_string_length());
  } else {
    run.keys = run_keys{};
    make_program_keys(run.program_name, run.kept_program_name_length(), run.keys);
  }
  run.facts = nullptr;
}

}  // namespace

void chunk_planner::plan(log_chunk& into) {
  into.file_start = next_start_;
  into.starts_in_line = in_line_;
  into.invalid = into.failed = into.last = false;
  into.error = 0;
  const std::size_t window = chunk_size_ < sizeof window_ ? chunk_size_ : sizeof window_;
  const std::uint64_t window_start = next_start_ + (chunk_size_ - window);
  if (host::read_at(file_, window_start, window_, window) == static_cast<long long>(window)) {
    std::size_t end = window;
    while (end > 0 && window_[end - 1] != '\n') --end;
    if (end > 0) {
      into.lines_end = into.filled = chunk_size_ - window + end;
      into.loaded = false;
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

namespace {

// The one parse loop of the master log: what is a valid line, how lines are counted and
// which runs the period selects are decided here alone. The chunk's fields are read into
// locals first: the zero bytes written into the lines might otherwise be taken to change
// them.
// The loop is compiled for each kind of pass, with the scans and key building inlined, whose
// calls would cost as much as the work.
template <bool readings, bool task_keys>
[[gnu::flatten]] void parse_lines(log_chunk& c, const parse_rules& rules) {
  char* const bytes = c.bytes.get();
  const std::size_t lines_end = c.lines_end;
  const std::size_t filled = c.filled;
  const bool last = c.last;
  const pass_needs needs = rules.needs;
  std::vector<parsed_run>& runs = c.runs;
  runs.clear();
  std::vector<run_facts>& facts = c.facts;
  facts.clear();
  if (needs.facts) facts.reserve(lines_end / shortest_run_line + 1);
  start_days days;
  std::uint32_t lines = 0;
  std::uint32_t first_day = 0xffffffffu;
  std::uint32_t last_day = 0;
  bool invalid = false;
  std::uint32_t invalid_lines = 0;
  bool in_carried_line = c.starts_in_line;  // the line of the file at `at` began before
  bool carried_line_invalid = false;
  bool line_invalid = false;  // the line of the file at `at` has an invalid piece here
  bool ended_in_line = false;
  std::size_t at = 0;
  while (at < lines_end) {
    // The planner ended the chunk's lines where every line can be cut.
    line_cut cut{};
    cut_line(bytes + at, filled - at, last, cut);
    char* const line = bytes + at;
    // The line's end becomes its zero byte for the scan and is put back after it, since
    // after a piece of a long line it is the next line's first byte.
    const char after = line[cut.text];
    line[cut.text] = '\0';
    run_record_parts parts;
    const bool valid =
        readings ? scan_run_record(line, parts) : scan_run_record_to_count(line, parts, task_keys);
    // The whole fields are looked for while the line still ends in its zero byte.
    whole_record_fields whole;
    if (valid && needs.whole_fields) whole = find_whole_fields(line, parts);
    line[cut.text] = after;
    if (!valid && !rules.skip_invalid) {
      invalid = true;
      break;
    }
    ++lines;
    at += cut.consumed;
    // A piece has no line end: the line of the file goes on after it.
    const bool line_goes_on = cut.consumed == cut.text;
    const bool was_line_invalid = line_invalid;
    const bool was_carried = in_carried_line;
    line_invalid = line_goes_on && (line_invalid || !valid);
    in_carried_line = in_carried_line && line_goes_on;
    ended_in_line = line_goes_on;
    if (!valid) {
      if (!was_line_invalid) {
        ++invalid_lines;
        carried_line_invalid = carried_line_invalid || was_carried;
      }
      continue;
    }
    const std::uint32_t start_day = days.of(parts.start_reading);
    const auto signed_day = static_cast<std::int32_t>(start_day);
    if (signed_day < rules.since_day || signed_day > rules.until_day) continue;
    first_day = start_day < first_day ? start_day : first_day;
    last_day = start_day > last_day ? start_day : last_day;
    parsed_run& run = runs.emplace_back();
    fill_run<readings, task_keys>(run, parts, start_day);
    if (needs.whole_fields) {
      run.program_name = whole.program_name.data();
      run.program_name_length = static_cast<std::uint32_t>(whole.program_name.size());
      run.argument_string = whole.argument_string.data();
      run.argument_length = static_cast<std::uint32_t>(whole.argument_string.size());
    }
    if (needs.facts) {
      const std::optional<found_run_facts> found = find_run_facts(
          std::string_view(line, cut.text), static_cast<std::size_t>(parts.argument_string - line));
      // The room was made for every line the chunk can hold, so the runs before keep theirs.
      if (found && facts.size() < facts.capacity()) run.facts = &facts.emplace_back(found->facts);
    }
  }
  c.invalid_lines = invalid_lines;
  c.carried_line_invalid = carried_line_invalid;
  c.ends_in_line = ended_in_line && !last;
  c.open_line_invalid = line_invalid;
  c.within_one_line = in_carried_line;
  c.lines = lines;
  c.invalid = invalid;
  c.first_day = first_day;
  c.last_day = last_day;
}

}  // namespace

void chunk_planner::parse(std::FILE* file, log_chunk& c, const parse_rules& rules) {
  if (!c.loaded) load(file, c);
  const pass_needs& needs = rules.needs;
  if (needs.readings) {
    needs.task_keys ? parse_lines<true, true>(c, rules) : parse_lines<true, false>(c, rules);
  } else {
    needs.task_keys ? parse_lines<false, true>(c, rules) : parse_lines<false, false>(c, rules);
  }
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
  std::lock_guard<std::mutex> lock(mutex_);
  chunks_.push_back(std::move(chunk));
  return chunks_.back().get();
}

void chunk_ring::give_back(log_chunk* chunk) {
  std::lock_guard<std::mutex> lock(mutex_);
  free_.push_back(chunk);
}
