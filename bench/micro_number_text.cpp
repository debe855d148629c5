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
}
