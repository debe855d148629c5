#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/run_facts.h"
#include "reporter/read/log_chunk.h"
#include "reporter/read/log_stream.h"
#include "reporter/read/parsed_run.h"
#include "reporter/read/record_scanning.h"

// The one parse loop of the master log: what is a valid line, how lines are counted and
// which runs the period selects are decided here alone. Each run selected goes to a sink:
// the chunk's own runs, which a batch then hands out, or a pass's visit straight away when
// the calling thread parses alone.
namespace parse_loop {

// A valid run record holds two readings of seven numbers, a bar, a number and a name of one
// character between "{[" and its end: over 30 bytes. Half as many bounds the lines a
// chunk's bytes can hold that are valid.
inline constexpr std::size_t shortest_run_line = 16;

/// A run as the pass needs it, from the parts of its line. What the pass did not ask for is
/// not written.
template <bool readings, bool task_keys>
inline void fill_run(parsed_run& run, const run_record_parts& parts, std::uint32_t start_day) {
  run.elapsed = parts.elapsed;
  run.program_name = parts.program_name;
  run.program_name_length = static_cast<std::uint32_t>(parts.program_name_length);
  if constexpr (task_keys || readings) {
    run.argument_string = parts.argument_string;
    run.argument_length = static_cast<std::uint32_t>(parts.argument_string_length);
  }
  run.start_day = start_day;
  run.start_reading = parts.start_reading;
  if constexpr (readings) run.end_reading = parts.end_reading;
  if constexpr (task_keys) {
    run.keys = make_run_keys(run.program_name, run.kept_program_name_length(), run.argument_string,
                             run.kept_argument_string_length());
  } else {
    make_program_keys(run.program_name, run.kept_program_name_length(), run.keys);
  }
  run.facts = nullptr;
}

/// The runs of a chunk kept in it, for a batch.
class chunk_sink {
 public:
  chunk_sink(log_chunk& chunk, const pass_needs& needs) : runs_(chunk.runs), facts_(chunk.facts) {
    runs_.clear();
    facts_.clear();
    // The room is made for every line the chunk can hold, so the runs before keep theirs.
    if (needs.facts) facts_.reserve(chunk.lines_end / shortest_run_line + 1);
  }
  parsed_run& place() { return runs_.emplace_back(); }
  const run_facts* keep(const run_facts& facts) {
    return facts_.size() < facts_.capacity() ? &facts_.emplace_back(facts) : nullptr;
  }
  void take(const parsed_run&) {}

 private:
  chunk_runs& runs_;
  std::vector<run_facts>& facts_;
};

/// Each run handed to a visit as soon as it is parsed; what it points to stays valid
/// during the visit only.
template <typename visit_run>
class visit_sink {
 public:
  explicit visit_sink(visit_run& visit) : visit_(visit) {}
  parsed_run& place() { return run_; }
  const run_facts* keep(const run_facts& facts) {
    facts_ = facts;
    return &facts_;
  }
  void take(const parsed_run& run) { visit_(run); }

 private:
  visit_run& visit_;
  parsed_run run_;
  run_facts facts_;
};

/// Parses the chunk's lines into `sink`. The chunk's fields are read into locals first: the
/// zero bytes written into the lines might otherwise be taken to change them. The loop is
/// compiled for each kind of pass and sink, with the scans, the key building and a visit
/// inlined, whose calls would cost as much as the work. It is compiled without the counting
/// of invalid lines for a pass that stops at the first (not `skipping`), and without the
/// search for the whole fields and the run facts for a pass that reads neither (not
/// `extras`).
template <bool readings, bool task_keys, bool skipping, bool extras, typename run_sink>
[[gnu::flatten]] void parse_lines(log_chunk& c, const parse_rules& rules, run_sink& sink) {
  char* const bytes = c.bytes.get();
  const std::size_t lines_end = c.lines_end;
  const std::size_t filled = c.filled;
  const bool last = c.last;
  const pass_needs needs = rules.needs;
  const bool skip_invalid = skipping && rules.skip_invalid;
  const bool whole_fields = extras && needs.whole_fields;
  const bool facts = extras && needs.facts;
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
    if (whole_fields && valid) whole = find_whole_fields(line, parts);
    line[cut.text] = after;
    if (!valid && !skip_invalid) {
      invalid = true;
      break;
    }
    ++lines;
    at += cut.consumed;
    if constexpr (skipping) {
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
    }
    const std::uint32_t start_day = days.of(parts.start_reading);
    const auto signed_day = static_cast<std::int32_t>(start_day);
    if (signed_day < rules.since_day || signed_day > rules.until_day) continue;
    first_day = start_day < first_day ? start_day : first_day;
    last_day = start_day > last_day ? start_day : last_day;
    parsed_run& run = sink.place();
    fill_run<readings, task_keys>(run, parts, start_day);
    if (whole_fields) {
      run.program_name = whole.program_name.data();
      run.program_name_length = static_cast<std::uint32_t>(whole.program_name.size());
      run.argument_string = whole.argument_string.data();
      run.argument_length = static_cast<std::uint32_t>(whole.argument_string.size());
    }
    if (facts) {
      const std::optional<found_run_facts> found = find_run_facts(
          std::string_view(line, cut.text), static_cast<std::size_t>(parts.argument_string - line));
      if (found) run.facts = sink.keep(found->facts);
    }
    sink.take(run);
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

/// The parse loop compiled for what the pass needs.
template <bool readings, bool task_keys, typename run_sink>
void parse_chunk_with_keys(log_chunk& c, const parse_rules& rules, run_sink& sink) {
  const bool extras = rules.needs.whole_fields || rules.needs.facts;
  if (rules.skip_invalid) {
    parse_lines<readings, task_keys, true, true>(c, rules, sink);
  } else if (extras || readings) {
    // Only the records read both readings, and they read the whole fields too.
    parse_lines<readings, task_keys, false, true>(c, rules, sink);
  } else {
    parse_lines<readings, task_keys, false, false>(c, rules, sink);
  }
}

template <typename run_sink>
void parse_chunk(log_chunk& c, const parse_rules& rules, run_sink& sink) {
  const pass_needs& needs = rules.needs;
  if (needs.readings) {
    needs.task_keys ? parse_chunk_with_keys<true, true>(c, rules, sink)
                    : parse_chunk_with_keys<true, false>(c, rules, sink);
  } else {
    needs.task_keys ? parse_chunk_with_keys<false, true>(c, rules, sink)
                    : parse_chunk_with_keys<false, false>(c, rules, sink);
  }
}

}  // namespace parse_loop
