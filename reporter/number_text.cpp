#include "reporter/number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// "00" to "99".
struct digit_pairs {
  char text[200];
  constexpr digit_pairs() : text() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr digit_pairs pairs;

}  // namespace

char* put_unsigned(char* out, unsigned long long value) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 100) {
    std::memcpy(out, pairs.text + 2 * value, 2);
    return out + 2;
  }
  char digits[24];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* put_two_digits(char* out, int value) {
  if (value >= 0 && value < 100) {
    std::memcpy(out, pairs.text + 2 * value, 2);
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
// printf.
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
      std::memcpy(out + 2, pairs.text + 2 * (decimals % 100), 2);
      return out + 4;
    }
  }
  // Halves, large values, infinities and NaN: printf itself decides.
  const int written = std::snprintf(out, longest_fixed3 + 1, "%.3f", value);
  return out + written;
}
