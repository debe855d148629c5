#include "reporter/output/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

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

namespace {

// A duration field from a value that lies within one field's range; 0 when there is none.
int field_of(double value) { return std::isfinite(value) ? static_cast<int>(value) : 0; }

// fmod(seconds, unit) for a unit of 60 or 3600, given trunc(seconds / unit). When that
// quotient is the true one, seconds - quotient * unit is the remainder itself: the product
// is a whole number below 2^53 and the difference is a double. A quotient off by one shows
// as a remainder outside the unit or of the other sign, and fmod decides. (The sign of a
// zero remainder may differ from fmod's; a field truncates both to 0.)
double remainder_of(double seconds, double unit, double quotient) {
  if (std::fabs(seconds) < 0x1p52) {
    const double remainder = seconds - quotient * unit;
    if (std::fabs(remainder) < unit &&
        (remainder == 0.0 || std::signbit(remainder) == std::signbit(seconds))) {
      return remainder;
    }
  }
  return std::fmod(seconds, unit);
}

}  // namespace

// Every field comes from the seconds themselves, truncated toward zero; fmod keeps the sign
// of the seconds, so a negative duration has negative minutes and seconds while the
// hundredths, taken above the floor, stay positive. Hours have no upper limit: they print
// as the whole number they are, without a sign when they are zero.
char* put_duration(char* out, double seconds) {
  const double hours = std::trunc(seconds / 3600.0) + 0.0;
  if (std::isnan(seconds)) {
    std::memcpy(out, "nan", 3);
    out += 3;
  } else if (std::fabs(hours) < 1e18) {
    // A whole number of this size converts exactly, and prints as "%.0f" prints it.
    const auto whole = static_cast<long long>(hours);
    if (whole < 0) *out++ = '-';
    out = put_unsigned(out, static_cast<unsigned long long>(whole < 0 ? -whole : whole));
  } else {
    // "%.0f" of a whole number beyond 10^18 (or an infinity).
    out = std::to_chars(out, out + longest_duration, hours, std::chars_format::fixed, 0).ptr;
  }
  *out++ = ':';
  out = put_two_digits(out, field_of(remainder_of(seconds, 3600.0, hours) / 60.0));
  *out++ = ':';
  out = put_two_digits(out, field_of(remainder_of(seconds, 60.0, std::trunc(seconds / 60.0))));
  *out++ = '.';
  return put_two_digits(out, field_of((seconds - std::floor(seconds)) * 100.0));
}

std::string format_duration(double seconds) {
  char text[longest_duration];
  return std::string(text, put_duration(text, seconds));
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
