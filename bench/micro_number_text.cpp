// The output's number text is compiled into this file as the reporter compiles it, so that
// its inner routines can be timed one by one.
#include <charconv>

#include "bench/micro_routines.h"
#include "reporter/output/number_text.cpp"

namespace {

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
    // The standard-library way is the durations' own field writer, to_chars after a '0'.
    c.counterpart_ns = fastest_ns_per_input(c.counterpart_made, in.two_digit_fields.size(), [&] {
      return write_all(in.two_digit_fields,
                       [](char* out, int v) { return put_duration_field(out, v); });
    });
    into.push_back(c);
  }
}
