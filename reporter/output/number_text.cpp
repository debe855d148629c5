#include "reporter/output/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

char* put_unsigned(char* out, unsigned long long value) {
  // Twenty digits hold the largest value.
  return std::to_chars(out, out + 20, value).ptr;
}

char* put_two_digits(char* out, int value) {
  if (value >= 0 && value < 100) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
  }
  unsigned long long magnitude = static_cast<unsigned long long>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0ull - magnitude;
  }
  if (magnitude < 10) *out++ = '0';
  return put_unsigned(out, magnitude);
}

// Below this magnitude the value times 1000 is below 2^30, where every half is a double.
// Rounding is monotonic, so the rounded product lies on the same side of a half as the exact
// product, or on the half itself; that case, and for safety any product near a half, goes to
// to_chars. The way by the product takes a fifth to a third of to_chars' time
// (bench/README.md), and the shares of every report row go through it.
constexpr double fast_fixed3_limit = 1e6;
constexpr double half_margin = 1e-6;

char* put_fixed3(char* out, double value) {
  const double magnitude = std::fabs(value);
  if (magnitude < fast_fixed3_limit) {
    const double scaled = magnitude * 1000.0;
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;  // exact: both lie below 2^30
    if (std::fabs(fraction - 0.5) > half_margin) {
      const auto thousandths = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      if (std::signbit(value)) *out++ = '-';
      out = put_unsigned(out, thousandths / 1000);
      const auto decimals = static_cast<unsigned>(thousandths % 1000);
      out[0] = '.';
      out[1] = static_cast<char>('0' + decimals / 100);
      out[2] = static_cast<char>('0' + decimals / 10 % 10);
      out[3] = static_cast<char>('0' + decimals % 10);
      return out + 4;
    }
  }
  // Halves, large values, infinities and NaN: to_chars gives printf's "%.3f" exactly, "-nan"
  // for a NaN with its sign bit set included.
  return std::to_chars(out, out + longest_fixed3, value, std::chars_format::fixed, 3).ptr;
}

char* put_wide_unsigned(char* out, wide_unsigned value) {
  constexpr unsigned long long nineteen_digits = 10000000000000000000ull;
  if (value <= ~0ull) return put_unsigned(out, static_cast<unsigned long long>(value));
  out = put_wide_unsigned(out, value / nineteen_digits);
  const auto low = static_cast<unsigned long long>(value % nineteen_digits);
  char digits[20];
  const char* const end = put_unsigned(digits, low);
  const auto length = static_cast<std::size_t>(end - digits);
  std::memset(out, '0', 19 - length);
  std::memcpy(out + 19 - length, digits, length);
  return out + 19;
}

namespace {

// A minutes, seconds or hundredths field of a duration as "%2.2d": a zero before a single
// digit, after the sign. to_chars, inlined here, takes half the time of put_two_digits'
// call for these fields (bench/README.md, put_duration).
inline char* put_duration_field(char* out, int value) {
  if (value > -10 && value < 10) {
    if (value < 0) *out++ = '-';
    *out++ = '0';
    return std::to_chars(out, out + 12, value < 0 ? -value : value).ptr;
  }
  return std::to_chars(out, out + 12, value).ptr;
}

// The fields of a duration beyond 64 bits, which no log gives: its hours by
// put_wide_unsigned, since to_chars takes no 128-bit number in standard C++.
char* put_wide_duration(char* out, wide_integer count) {
  const wide_integer hours = count / 360000;
  if (hours < 0) *out++ = '-';
  out = put_wide_unsigned(out, static_cast<wide_unsigned>(hours < 0 ? -hours : hours));
  *out++ = ':';
  out = put_duration_field(out, static_cast<int>(count % 360000 / 6000));
  *out++ = ':';
  out = put_duration_field(out, static_cast<int>(count % 6000 / 100));
  *out++ = '.';
  const auto cents = static_cast<int>(count % 100);
  return put_duration_field(out, cents < 0 ? cents + 100 : cents);
}

bool fits_64_bits(wide_integer count) {
  return count >= std::numeric_limits<std::int64_t>::min() &&
         count <= std::numeric_limits<std::int64_t>::max();
}

}  // namespace

// The fields are worked out from the time's magnitude, each negative where the time is, and
// written by to_chars, which the routines' benchmark measures faster than the steps in
// signed numbers (bench/README.md). A negative time's hundredths are those above the whole
// second below it, as the classic form prints them.
char* put_duration(char* out, hundredths time) {
  if (!fits_64_bits(time.count)) return put_wide_duration(out, time.count);
  const auto count = static_cast<std::int64_t>(time.count);
  const bool negative = count < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(count) : static_cast<std::uint64_t>(count);
  const auto field = [negative](std::uint64_t value) {
    return static_cast<int>(negative ? -static_cast<std::int64_t>(value)
                                     : static_cast<std::int64_t>(value));
  };
  const std::uint64_t cents = magnitude % 100;
  if (negative && magnitude >= 360000) *out++ = '-';
  out = std::to_chars(out, out + longest_duration, magnitude / 360000).ptr;
  *out++ = ':';
  out = put_duration_field(out, field(magnitude / 6000 % 60));
  *out++ = ':';
  out = put_duration_field(out, field(magnitude / 100 % 60));
  *out++ = '.';
  return put_duration_field(out, static_cast<int>(negative && cents != 0 ? 100 - cents : cents));
}

std::string format_duration(hundredths time) {
  char text[longest_duration];
  return std::string(text, put_duration(text, time));
}

std::string format_seconds(hundredths time) {
  char text[longest_seconds];
  return std::string(text, put_seconds(text, time));
}

// A time that fits in 64 bits, as every row's does, is divided in 64 bits.
char* put_seconds(char* out, hundredths time) {
  if (time.count < 0) *out++ = '-';
  const auto magnitude = static_cast<wide_unsigned>(time.count < 0 ? -time.count : time.count);
  if (magnitude <= ~0ull) {
    const auto narrow = static_cast<unsigned long long>(magnitude);
    out = put_unsigned(out, narrow / 100);
    *out++ = '.';
    return put_two_digits(out, static_cast<int>(narrow % 100));
  }
  out = put_wide_unsigned(out, magnitude / 100);
  *out++ = '.';
  return put_two_digits(out, static_cast<int>(magnitude % 100));
}

std::string format_hundredths(std::uint64_t hundredths) {
  char text[longest_duration];
  char* out = put_unsigned(text, hundredths / 360000);
  *out++ = ':';
  out = put_two_digits(out, static_cast<int>(hundredths / 6000 % 60));
  *out++ = ':';
  out = put_two_digits(out, static_cast<int>(hundredths / 100 % 60));
  *out++ = '.';
  out = put_two_digits(out, static_cast<int>(hundredths % 100));
  return std::string(text, out);
}

const char* plural_suffix(std::uint32_t count) { return count == 1 ? "" : "s"; }
