#include "reporter/record_scanning.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The zero byte at the end of the text is neither space nor digit nor any separator, so
// every scan stops at it without a test of its own.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline void skip_space(const char*& at) {
  while (is_space(*at)) ++at;
}

inline bool scan_number(const char*& at, std::int16_t& value) {
  const char* p = at;
  skip_space(p);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!is_digit(*p)) return false;
  // Unsigned arithmetic wraps modulo 2^32, which keeps the value right modulo 2^16.
  std::uint32_t magnitude = 0;
  while (is_digit(*p)) magnitude = magnitude * 10 + static_cast<std::uint32_t>(*p++ - '0');
  if (negative) magnitude = 0u - magnitude;
  value = static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
  at = p;
  return true;
}

// Reads a separator that must stand directly after the number before it.
inline bool scan_separator(const char*& at, char separator) {
  if (*at != separator) return false;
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

bool scan_integer(const char*& at, std::int16_t& value) { return scan_number(at, value); }

// Reads the six fields after the year in the form the logger writes them,
// " mm dd hh:mm:ss.hh" with two digits each; false for any other form. All 19 bytes are
// looked at in one go, which the room after the text allows: a zero byte among them fails
// the test whatever follows it.
inline bool scan_written_form(const char*& at, logged_reading& read) {
  const unsigned char* const p = reinterpret_cast<const unsigned char*>(at);
  const auto digit = [p](int i) { return static_cast<unsigned>(p[i] - '0'); };
  bool digits = true;
  for (int i : {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17}) digits &= digit(i) <= 9;
  const bool separators = (p[0] == ' ') & (p[3] == ' ') & (p[6] == ' ') & (p[9] == ':') &
                          (p[12] == ':') & (p[15] == '.');
  // A longer last number goes the general way, which reads it whole.
  if (!(separators & digits) || digit(18) <= 9) return false;
  const auto two_digits = [&digit](int i) {
    return static_cast<std::int16_t>(digit(i) * 10 + digit(i + 1));
  };
  read.month = two_digits(1);
  read.day = two_digits(4);
  read.hours = two_digits(7);
  read.minutes = two_digits(10);
  read.seconds = two_digits(13);
  read.hundredths = two_digits(16);
  at += 18;
  return true;
}

bool scan_reading(const char*& at, logged_reading& reading) {
  const char* p = at;
  logged_reading read;
  if (!scan_number(p, read.year)) return false;
  if (scan_written_form(p, read)) {
    reading = read;
    at = p;
    return true;
  }
  if (!scan_number(p, read.month) || !scan_number(p, read.day) || !scan_number(p, read.hours) ||
      !scan_separator(p, ':') || !scan_number(p, read.minutes) || !scan_separator(p, ':') ||
      !scan_number(p, read.seconds) || !scan_separator(p, '.') ||
      !scan_number(p, read.hundredths)) {
    return false;
  }
  reading = read;
  at = p;
  return true;
}

bool scan_elapsed(const char*& at, double& value) {
  const char* p = at;
  skip_space(p);
  const char* const start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';

  std::uint64_t mantissa = 0;
  int digits = 0;
  int fraction_digits = 0;
  for (; is_digit(*p); ++p, ++digits) {
    if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  if (*p == '.') {
    for (++p; is_digit(*p); ++p, ++digits, ++fraction_digits) {
      if (digits < 19) mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
    }
  }
  if (digits == 0) return false;
  bool has_exponent = false;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (is_digit(*q)) {
      while (is_digit(*q)) ++q;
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

const char* copy_field(const char* from, char* into, std::size_t capacity) {
  // The field ends at the first ']', line feed or zero byte, or earlier at a character
  // followed by '}': the first '}' after the field's first character, one before it.
  std::size_t length = std::strcspn(from, "]\n");
  if (length >= 2) {
    const void* brace = std::memchr(from + 1, '}', length - 1);
    if (brace != nullptr)
      length = static_cast<std::size_t>(static_cast<const char*>(brace) - from) - 1;
  }
  const std::size_t kept = length < capacity ? length : capacity - 1;
  std::memcpy(into, from, kept);
  into[kept] = '\0';
  return from + length;
}
