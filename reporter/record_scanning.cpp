#include "reporter/record_scanning.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(const char*& at, const char* end) {
  while (at < end && is_space(*at)) ++at;
}

// Reads a separator that must stand directly after the number before it.
bool scan_separator(const char*& at, const char* end, char separator) {
  if (at == end || *at != separator) return false;
  ++at;
  return true;
}

// Powers of ten that a double holds exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Largest integer up to which every integer is a double.
constexpr std::uint64_t exact_integer_limit = std::uint64_t{1} << 53;

// Longest number text that is converted; a log line is shorter still.
constexpr std::size_t longest_number = 400;

}  // namespace

bool scan_integer(const char*& at, const char* end, std::int16_t& value) {
  const char* p = at;
  skip_space(p, end);
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == end || !is_digit(*p)) return false;
  // Unsigned arithmetic wraps modulo 2^32, which keeps the value right modulo 2^16.
  std::uint32_t magnitude = 0;
  while (p < end && is_digit(*p))
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(*p++ - '0');
  if (negative) magnitude = 0u - magnitude;
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
  at = p;
  return true;
}

bool scan_reading(const char*& at, const char* end, logged_reading& reading) {
  const char* p = at;
  logged_reading read;
  if (!scan_integer(p, end, read.year) || !scan_integer(p, end, read.month) ||
      !scan_integer(p, end, read.day) || !scan_integer(p, end, read.hours) ||
      !scan_separator(p, end, ':') || !scan_integer(p, end, read.minutes) ||
      !scan_separator(p, end, ':') || !scan_integer(p, end, read.seconds) ||
      !scan_separator(p, end, '.') || !scan_integer(p, end, read.hundredths)) {
    return false;
  }
  reading = read;
  at = p;
  return true;
}

bool scan_elapsed(const char*& at, const char* end, double& value) {
  const char* p = at;
  skip_space(p, end);
  const char* const start = p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction_digits = 0;
  for (; p < end && is_digit(*p); ++p, ++digits) {
    if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p, ++digits, ++fraction_digits) {
      if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  if (digits == 0) return false;
  bool has_exponent = false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && is_digit(*q)) {
      while (q < end && is_digit(*q)) ++q;
      p = q;
      has_exponent = true;
    }
  }

  double result;
  if (!has_exponent && digits <= 19 && mantissa <= exact_integer_limit && fraction_digits <= 22) {
    // Both operands are exact, so the one division rounds the decimal value correctly.
    result = static_cast<double>(mantissa) / exact_powers_of_ten[fraction_digits];
    if (negative) result = -result;
  } else {
    // The text holds nothing but a decimal number here, so strtod reads exactly it.
    char number[longest_number + 1];
    const std::size_t length = static_cast<std::size_t>(p - start);
    if (length > longest_number) return false;
    std::memcpy(number, start, length);
    number[length] = '\0';
    result = std::strtod(number, nullptr);
  }
  if (!std::isfinite(result)) return false;
  value = result;
  at = p;
  return true;
}

const char* copy_field(const char* from, const char* end, char* into, std::size_t capacity) {
  const char* p = from;
  std::size_t length = 0;
  while (p < end && *p != '\n' && *p != ']' && !(p + 1 < end && p[1] == '}')) {
    if (length + 1 < capacity) into[length++] = *p;
    ++p;
  }
  into[length] = '\0';
  return p;
}
