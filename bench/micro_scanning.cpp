// The reader's scanners are compiled into this file as the reporter compiles them, so that
// their inner routines, which the reporter keeps to its own file, can be timed one by one.
#include "reporter/read/record_scanning.cpp"
// The line cut's search, as the reporter compiles it.
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "bench/micro_routines.h"
#include "reporter/read/log_stream.h"

namespace {

// One number of a reading by from_chars, with the blanks and the '+' that scan_number takes
// and from_chars does not; from_chars reads a number too large for 16 bits as an error,
// where scan_number keeps it modulo 2^16, which no generated reading needs.
inline bool from_chars_number(const char*& at, std::int16_t& value) {
  const char* p = at;
  skip_space(p);
  if (*p == '+') ++p;
  const std::from_chars_result read = std::from_chars(p, p + scan_room, value);
  if (read.ec != std::errc()) return false;
  at = read.ptr;
  return true;
}

// scan_general_reading with its numbers read by from_chars.
inline bool from_chars_reading(const char*& at, logged_reading& read) {
  const char* p = at;
  if (!from_chars_number(p, read.year) || !from_chars_number(p, read.month) ||
      !from_chars_number(p, read.day) || !from_chars_number(p, read.hours) ||
      !scan_separator(p, ':') || !from_chars_number(p, read.minutes) || !scan_separator(p, ':') ||
      !from_chars_number(p, read.seconds) || !scan_separator(p, '.') ||
      !from_chars_number(p, read.hundredths)) {
    return false;
  }
  at = p;
  return true;
}

// The elapsed seconds of the logger's form in whole hundredths by the standard library:
// from_chars for the whole seconds, then for the two digits after the point, with the same
// check of what follows as scan_written_elapsed makes. The sign is taken first, as the
// scan has it, since "-0.50" has no negative whole part.
inline bool from_chars_hundredths(const char* p, std::int64_t& hundredths) {
  const bool negative = *p == '-';
  if (negative) ++p;
  std::uint64_t whole = 0;
  const std::from_chars_result read_whole = std::from_chars(p, p + scan_room, whole);
  if (read_whole.ec != std::errc() || *read_whole.ptr != '.') return false;
  const char* const fraction = read_whole.ptr + 1;
  unsigned cents = 0;
  const std::from_chars_result read_cents = std::from_chars(fraction, fraction + 2, cents);
  if (read_cents.ec != std::errc() || read_cents.ptr != fraction + 2) return false;
  // As in the logger's form, no third decimal or exponent follows.
  const char after = fraction[2];
  if ((after >= '0' && after <= '9') || after == 'e' || after == 'E') return false;
  const auto count = static_cast<std::int64_t>(whole * 100 + cents);
  hundredths = negative ? -count : count;
  return true;
}

// The same by from_chars for a double, rounded to the nearest hundredth; exact for the
// logger's two decimals at every magnitude a log holds.
inline bool from_chars_double_hundredths(const char* p, std::int64_t& hundredths) {
  double seconds = 0;
  if (std::from_chars(p, p + scan_room, seconds).ec != std::errc()) return false;
  hundredths = std::llround(seconds * 100.0);
  return true;
}

std::uint64_t sum_of(const logged_reading& r) {
  return static_cast<std::uint64_t>(r.year + r.month + r.day + r.hours + r.minutes + r.seconds +
                                    r.hundredths);
}

// A pass over every reading of the lines, both of each line, by the given scan.
template <class Scan>
std::uint64_t scan_readings(const micro_inputs& in, Scan scan) {
  std::uint64_t made = 0;
  for (std::size_t i = 0; i < in.line_starts.size(); ++i) {
    for (const std::size_t start : {in.line_starts[i], in.end_readings[i]}) {
      const char* at = in.lines.data() + start;
      logged_reading read;
      made += scan(at, read) ? sum_of(read) + static_cast<std::uint64_t>(at - in.lines.data()) : 1;
    }
  }
  return made;
}

// A pass over the elapsed seconds at the given places by the given conversion.
template <class Convert>
std::uint64_t convert_elapsed(const std::string& text, const std::vector<std::size_t>& starts,
                              Convert convert) {
  std::uint64_t made = 0;
  for (const std::size_t start : starts) {
    std::int64_t hundredths = 0;
    made += convert(text.data() + start, hundredths) ? static_cast<std::uint64_t>(hundredths) : 1;
  }
  return made;
}

// A pass over the name and argument fields by the given search for their end.
template <class Find>
std::uint64_t find_field_ends(const micro_inputs& in, Find find) {
  std::uint64_t made = 0;
  for (std::size_t i = 0; i < in.program_names.size(); ++i) {
    for (const std::size_t start : {in.program_names[i], in.argument_texts[i]}) {
      const char* from = in.lines.data() + start;
      made += static_cast<std::uint64_t>(find(from) - from);
    }
  }
  return made;
}

}  // namespace

void compare_scanning(const micro_inputs& in, std::vector<routine_comparison>& into) {
  const std::size_t lines = in.line_starts.size();

  // The elapsed seconds in the logger's form, in whole hundredths: the word-at-a-time
  // conversion alone against from_chars for integers and for a double, then the whole scan
  // of the number by the fast path and by the plain one, which calls from_chars.
  const auto written_elapsed = [](const char* p, std::int64_t& value) {
    const bool negative = *p == '-';
    const char* at = p + (negative ? 1 : 0);
    return scan_written_elapsed(at, negative, value);
  };
  {
    routine_comparison c{"scan_written_elapsed", "std::from_chars (integers)",
                         "elapsed seconds as the logger writes"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, written_elapsed);
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, from_chars_hundredths);
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"scan_written_elapsed", "std::from_chars (double), rounded",
                         "elapsed seconds as the logger writes"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, written_elapsed);
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, from_chars_double_hundredths);
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"scan_elapsed<fast>", "scan_elapsed<plain> (from_chars)",
                         "elapsed seconds as the logger writes"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, [](const char* p, std::int64_t& value) {
        return scan_elapsed<true>(p, value);
      });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return convert_elapsed(in.lines, in.elapsed, [](const char* p, std::int64_t& value) {
        return scan_elapsed<false>(p, value);
      });
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"scan_elapsed<fast> (one division)", "scan_elapsed<plain> (from_chars)",
                         "elapsed seconds, %.1f %.3f %g %.0f"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return convert_elapsed(
          in.other_elapsed, in.other_elapsed_starts,
          [](const char* p, std::int64_t& value) { return scan_elapsed<true>(p, value); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return convert_elapsed(
          in.other_elapsed, in.other_elapsed_starts,
          [](const char* p, std::int64_t& value) { return scan_elapsed<false>(p, value); });
    });
    into.push_back(c);
  }

  // The readings: the word-at-a-time scan of the logger's form, and the general scan's own
  // digit loop, each against the general scan with from_chars for its numbers.
  {
    routine_comparison c{"scan_written_reading", "the readings by std::from_chars",
                         "both readings of each line"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, 2 * lines, [&] {
      return scan_readings(
          in, [](const char*& at, logged_reading& read) { return scan_written_reading(at, read); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, 2 * lines, [&] {
      return scan_readings(
          in, [](const char*& at, logged_reading& read) { return from_chars_reading(at, read); });
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"scan_general_reading (scan_number)", "the readings by std::from_chars",
                         "both readings of each line"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, 2 * lines, [&] {
      return scan_readings(
          in, [](const char*& at, logged_reading& read) { return scan_general_reading(at, read); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, 2 * lines, [&] {
      return scan_readings(
          in, [](const char*& at, logged_reading& read) { return from_chars_reading(at, read); });
    });
    into.push_back(c);
  }

  // The end of the name and argument fields.
  {
    routine_comparison c{"find_field_mark", "std::strcspn(p, \"]}\")", "name and argument fields"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, 2 * lines, [&] {
      return find_field_ends(in, [](const char* p) { return find_field_mark(p); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, 2 * lines, [&] {
      return find_field_ends(in, [](const char* p) { return p + std::strcspn(p, "]}"); });
    });
    into.push_back(c);
  }

  // The line feed within the first 384 bytes of each line, as the line cut looks for it.
#if defined(__SSE2__)
  {
    routine_comparison c{"find_line_feed, SSE2", "std::memchr", "each line's feed, window 384"};
    const auto search = [&](auto find) {
      std::uint64_t made = 0;
      const std::size_t size = in.log.size() - 512;
      for (const std::size_t start : in.line_starts) {
        const std::size_t window = std::min<std::size_t>(size - start, longest_line_piece + 1);
        made += static_cast<std::uint64_t>(find(in.log.data() + start, window) - in.log.data());
      }
      return made;
    };
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return search([](const char* p, std::size_t w) { return find_line_feed(p, w); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return search([](const char* p, std::size_t w) {
        return static_cast<const char*>(std::memchr(p, '\n', w));
      });
    });
    into.push_back(c);
  }
#endif

  // The whole record, by the fast path and by the plain one.
  {
    routine_comparison c{"scan_run_record (fast path)", "plain_scan::scan_run_record",
                         "whole run records"};
    const auto scan_all = [&](auto scan) {
      std::uint64_t made = 0;
      for (const std::size_t start : in.line_starts) {
        run_record_parts parts;
        made += scan(in.lines.data() + start, parts)
                    ? static_cast<std::uint64_t>(parts.elapsed) + parts.program_name_length +
                          parts.argument_string_length
                    : 1;
      }
      return made;
    };
    c.routine_ns = fastest_ns_per_input(c.routine_made, lines, [&] {
      return scan_all(
          [](const char* line, run_record_parts& parts) { return scan_run_record(line, parts); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, lines, [&] {
      return scan_all([](const char* line, run_record_parts& parts) {
        return plain_scan::scan_run_record(line, parts);
      });
    });
    into.push_back(c);
  }
}
