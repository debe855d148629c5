// The output's number text is compiled into this file as the reporter compiles it, so that
// its inner routines can be timed one by one.
#include <charconv>
#include <cmath>

#include "bench/micro_routines.h"
#include "reporter/output/number_text.cpp"

namespace {

// put_two_digits by to_chars: "%2.2d", a zero before a single digit, after the sign.
inline char* to_chars_two_digits(char* out, int value) {
  if (value > -10 && value < 10) {
    if (value < 0) *out++ = '-';
    *out++ = '0';
    return std::to_chars(out, out + 12, value < 0 ? -value : value).ptr;
  }
  return std::to_chars(out, out + 12, value).ptr;
}

// put_duration with to_chars for its fields, from the whole hundredths.
inline char* std_duration(char* out, std::int64_t count) {
  const bool negative = count < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  const auto field = [negative](std::uint64_t value) {
    return static_cast<int>(negative ? -static_cast<std::int64_t>(value)
                                     : static_cast<std::int64_t>(value));
  };
  // A negative time's hundredths are those above the whole second below it.
  const std::uint64_t cents = magnitude % 100;
  if (negative && magnitude >= 360000) *out++ = '-';
  out = std::to_chars(out, out + longest_duration, magnitude / 360000).ptr;
  *out++ = ':';
  out = to_chars_two_digits(out, field(magnitude / 6000 % 60));
  *out++ = ':';
  out = to_chars_two_digits(out, field(magnitude / 100 % 60));
  *out++ = '.';
  return to_chars_two_digits(out, static_cast<int>(negative && cents != 0 ? 100 - cents : cents));
}

// put_duration's own steps, from the same hundredths, with to_chars for each field in place
// of put_wide_unsigned and put_two_digits.
template <typename integer>
char* to_chars_duration_fields(char* out, integer count) {
  const integer hours = count / 360000;
  if (hours < 0) *out++ = '-';
  out = std::to_chars(out, out + longest_duration, hours < 0 ? -hours : hours).ptr;
  *out++ = ':';
  out = to_chars_two_digits(out, static_cast<int>(count % 360000 / 6000));
  *out++ = ':';
  out = to_chars_two_digits(out, static_cast<int>(count % 6000 / 100));
  *out++ = '.';
  const auto cents = static_cast<int>(count % 100);
  return to_chars_two_digits(out, cents < 0 ? cents + 100 : cents);
}

inline char* to_chars_duration(char* out, hundredths time) {
  if (fits_64_bits(time.count)) {
    return to_chars_duration_fields(out, static_cast<std::int64_t>(time.count));
  }
  // No log gives a time beyond 64 bits, and to_chars takes no 128-bit number in standard C++.
  return put_duration_fields(out, time.count);
}

// A pass that writes every value into a buffer by the given writer.
template <class Value, class Write>
std::uint64_t write_all(const std::vector<Value>& values, Write write) {
  std::uint64_t made = 0;
  char text[longest_duration + longest_fixed3];
  for (const Value value : values) {
    const char* const end = write(text, value);
    made += static_cast<std::uint64_t>(end - text) + static_cast<unsigned char>(end[-1]);
  }
  return made;
}

}  // namespace

void compare_number_text(const micro_inputs& in, std::vector<routine_comparison>& into) {
  {
    routine_comparison c{"put_fixed3", "std::to_chars (fixed, 3)", "shares of a day's seconds"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, in.shares.size(), [&] {
      return write_all(in.shares, [](char* out, double v) { return put_fixed3(out, v); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, in.shares.size(), [&] {
      return write_all(in.shares, [](char* out, double v) {
        return std::to_chars(out, out + longest_fixed3, v, std::chars_format::fixed, 3).ptr;
      });
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"put_two_digits", "std::to_chars (int) and a '0'",
                         "minutes, seconds, hundredths"};
    c.routine_ns = fastest_ns_per_input(c.routine_made, in.two_digit_fields.size(), [&] {
      return write_all(in.two_digit_fields,
                       [](char* out, int v) { return put_two_digits(out, v); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, in.two_digit_fields.size(), [&] {
      return write_all(in.two_digit_fields,
                       [](char* out, int v) { return to_chars_two_digits(out, v); });
    });
    into.push_back(c);
  }
  {
    routine_comparison c{"put_duration", "the same steps, to_chars",
                         "run, day and program hundredths"};
    std::vector<std::int64_t> counts;
    counts.reserve(in.durations.size());
    for (const double seconds : in.durations) counts.push_back(std::llround(seconds * 100.0));
    c.routine_ns = fastest_ns_per_input(c.routine_made, in.durations.size(), [&] {
      return write_all(counts,
                       [](char* out, std::int64_t v) { return put_duration(out, hundredths{v}); });
    });
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, in.durations.size(), [&] {
      return write_all(
          counts, [](char* out, std::int64_t v) { return to_chars_duration(out, hundredths{v}); });
    });
    into.push_back(c);
    routine_comparison d{"put_duration", "to_chars, unsigned arithmetic", "the same hundredths"};
    d.routine_ns = fastest_ns_per_input(d.routine_made, in.durations.size(), [&] {
      return write_all(counts,
                       [](char* out, std::int64_t v) { return put_duration(out, hundredths{v}); });
    });
    d.counterpart_ns = fastest_ns_per_input(d.counterpart_made, in.durations.size(), [&] {
      return write_all(counts, [](char* out, std::int64_t v) { return std_duration(out, v); });
    });
    into.push_back(d);
  }
}
