#include "reporter/read/record_scanning.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/run_facts.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fast path reads the logger's fixed-width forms a word at a time, which takes a CPU that
// keeps a word's lowest byte first; on any other the fast path is the plain one.
constexpr bool words_low_byte_first = std::endian::native == std::endian::little;

namespace {

// The zero byte at the end of the text is neither space nor digit nor any separator, so
// every scan stops at it without a test of its own.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
inline unsigned digit_at(const char* p, int i) { return static_cast<unsigned char>(p[i]) - '0'; }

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

inline std::int16_t two_digits(const char* p, int i) {
  return static_cast<std::int16_t>(digit_at(p, i) * 10 + digit_at(p, i + 1));
}

constexpr std::uint64_t every_byte = 0x0101010101010101u;
constexpr std::uint64_t high_bits = 0x8080808080808080u;

inline std::uint64_t word_at(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The eight characters of a text as a word, the first in the lowest byte.
constexpr std::uint64_t word_of(const char (&text)[9]) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(text[i]);
  return word;
}

// Byte i of a word whose first byte is its lowest.
inline unsigned byte_of(std::uint64_t word, int i) {
  return static_cast<unsigned>(word >> (8 * i)) & 0xffu;
}

// True when every byte of a word is at most 9 (a carry out of a byte only happens when that
// byte has its high bit set already).
inline bool all_bytes_below_10(std::uint64_t word) {
  return ((word + every_byte * 0x76) | word) & high_bits ? false : true;
}

// The numbers of a reading that a scan of the logger's form stores: a pass that only counts
// runs needs the start date alone, and the check of the rest.
enum class numbers_kept { all, date, none };

// Reads " mm dd hh:mm:ss.hh", the part of a reading after its year in the form the logger
// writes, not followed by another digit. All 19 bytes are looked at in one go: a zero byte
// among them fails the test whatever follows it.
template <numbers_kept kept = numbers_kept::all>
inline bool scan_written_fields(const char* p, logged_reading& read) {
  // With the digits turned into their values and the separators into zero, every byte
  // is at most 9 and every separator byte 0.
  const std::uint64_t first = word_at(p) ^ word_of(" 00 00 0");
  const std::uint64_t second = word_at(p + 8) ^ word_of("0:00:00.");
  constexpr std::uint64_t first_separators = word_of("\xff\0\0\xff\0\0\xff\0");
  constexpr std::uint64_t second_separators = word_of("\0\xff\0\0\xff\0\0\xff");
  if ((first & first_separators) != 0 || (second & second_separators) != 0 ||
      !all_bytes_below_10(first) || !all_bytes_below_10(second) || digit_at(p, 16) > 9 ||
      digit_at(p, 17) > 9 || digit_at(p, 18) <= 9) {
    return false;
  }
  const auto pair = [](std::uint64_t word, int i) {
    return static_cast<std::int16_t>(byte_of(word, i) * 10 + byte_of(word, i + 1));
  };
  if constexpr (kept == numbers_kept::none) return true;
  read.month = pair(first, 1);
  read.day = pair(first, 4);
  if constexpr (kept == numbers_kept::date) return true;
  read.hours = static_cast<std::int16_t>(byte_of(first, 7) * 10 + byte_of(second, 0));
  read.minutes = pair(second, 2);
  read.seconds = pair(second, 5);
  read.hundredths = two_digits(p, 16);
  return true;
}

// Reads a reading in the form the logger writes, "yy mm dd hh:mm:ss.hh" with a year of two
// or three digits and one blank before it at most; false for any other form, which the
// general way then reads.
template <numbers_kept kept = numbers_kept::all>
inline bool scan_written_reading(const char*& at, logged_reading& read) {
  constexpr bool year_kept = kept != numbers_kept::none;
  const char* p = at + (*at == ' ' ? 1 : 0);
  if (!is_digit(p[0]) || !is_digit(p[1])) return false;
  if (p[2] == ' ') {
    if constexpr (year_kept) read.year = two_digits(p, 0);
    p += 2;
  } else if (is_digit(p[2]) && p[3] == ' ') {
    if constexpr (year_kept) {
      read.year = static_cast<std::int16_t>(digit_at(p, 0) * 100 + two_digits(p, 1));
    }
    p += 3;
  } else {
    return false;
  }
  if (!scan_written_fields<kept>(p, read)) return false;
  at = p + 18;
  return true;
}

// Reads a reading number by number, in any form that scan_reading accepts.
[[gnu::noinline]] bool scan_general_reading(const char*& at, logged_reading& read) {
  const char* p = at;
  if (!scan_number(p, read.year) || !scan_number(p, read.month) || !scan_number(p, read.day) ||
      !scan_number(p, read.hours) || !scan_separator(p, ':') || !scan_number(p, read.minutes) ||
      !scan_separator(p, ':') || !scan_number(p, read.seconds) || !scan_separator(p, '.') ||
      !scan_number(p, read.hundredths)) {
    return false;
  }
  at = p;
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

// The value of the first `count` digits of a word, 1 to 7, each byte holding a digit's
// value and the first digit in the lowest byte.
inline std::uint64_t value_of_digits(std::uint64_t digits, unsigned count) {
  // Shifted up, the digits stand behind leading zeros in a number of eight digits, whose
  // pairs, fours and eights are then added up a step at a time.
  std::uint64_t value = digits << (64 - 8 * count);
  value = value * 10 + (value >> 8);
  value = ((value & 0x000000ff000000ffu) * (100 + (std::uint64_t{1000000} << 32)) +
           ((value >> 16) & 0x000000ff000000ffu) * (1 + (std::uint64_t{10000} << 32))) >>
          32;
  return value;
}

// Reads the form the logger writes after the sign: one to seven digits, a point and exactly
// two digits, not followed by another digit or an exponent; false for any other form, which
// the general way then reads. The digits are the hundredths themselves, well inside the
// range of elapsed seconds.
inline bool scan_written_elapsed(const char*& at, bool negative, std::int64_t& hundredths) {
  const char* const p = at;
  const std::uint64_t digits = word_at(p) ^ (every_byte * '0');
  // A byte that is not a digit has its high bit set. A carry out of a byte only comes from
  // one that is no digit, so the lowest such byte is found exactly.
  const std::uint64_t not_digits = ((digits + every_byte * 0x76) | digits) & high_bits;
  if (not_digits == 0) return false;
  const auto whole = static_cast<unsigned>(std::countr_zero(not_digits)) / 8;
  if (whole == 0 || p[whole] != '.' || !is_digit(p[whole + 1]) || !is_digit(p[whole + 2])) {
    return false;
  }
  const char after = p[whole + 3];
  if (is_digit(after) || after == 'e' || after == 'E') return false;
  const std::uint64_t count = value_of_digits(digits, whole) * 100 +
                              digit_at(p, static_cast<int>(whole) + 1) * 10 +
                              digit_at(p, static_cast<int>(whole) + 2);
  hundredths = negative ? -static_cast<std::int64_t>(count) : static_cast<std::int64_t>(count);
  at = p + whole + 3;
  return true;
}

// The hundredths of a decimal number without a sign, from `first` to `last`: digits with an
// optional point and an optional exponent, whose value is known to lie within the range of
// elapsed seconds. The value times 100 is cut after its units digit and rounded up when the
// first digit cut off is 5 or more, which is the nearest hundredth with halves away from
// zero, worked out on the decimal digits themselves.
std::int64_t hundredths_of_decimal(const char* first, const char* last) {
  const char* mark = first;
  while (mark != last && *mark != 'e' && *mark != 'E') ++mark;
  // An exponent beyond this moves every digit out of reach; the value's range, known, leaves
  // zeros alone there.
  constexpr std::int64_t farthest_exponent = 100000;
  std::int64_t exponent = 0;
  if (mark != last) {
    const char* e = mark + 1;
    const bool negative = *e == '-';
    if (*e == '+' || *e == '-') ++e;
    for (; e != last; ++e) {
      if (exponent < farthest_exponent) exponent = exponent * 10 + digit_at(e, 0);
    }
    if (negative) exponent = -exponent;
  }
  std::int64_t whole_digits = 0;
  while (first + whole_digits != mark && first[whole_digits] != '.') ++whole_digits;
  // The digits of the value times 100 that stand before its point.
  const std::int64_t kept = whole_digits + exponent + 2;
  std::int64_t count = 0;
  std::int64_t place = 0;
  bool round_up = false;
  for (const char* c = first; c != mark; ++c) {
    if (*c == '.') continue;
    if (place < kept) {
      count = count * 10 + digit_at(c, 0);
    } else {
      round_up = place == kept && digit_at(c, 0) >= 5;
      break;
    }
    ++place;
  }
  // Places the digits did not reach are zeros; a count of 0 stays 0 however far they go.
  for (; count != 0 && place < kept; ++place) count *= 10;
  return count + (round_up ? 1 : 0);
}

// Converts the text from `first` to `last`, which holds a decimal number without a sign and
// nothing else, to the double that strtod gives for it. from_chars reads it exactly; a value
// beyond a double's range, which from_chars refuses, goes to strtod, which makes it infinite
// or zero. False for a text longer than any log line.
inline bool read_decimal(const char* first, const char* last, double& value) {
  const std::from_chars_result read = std::from_chars(first, last, value);
  if (read.ec == std::errc() && read.ptr == last) return true;
  if (read.ec != std::errc::result_out_of_range) return false;
  char number[longest_number + 1];
  const auto length = static_cast<std::size_t>(last - first);
  if (length > longest_number) return false;
  std::memcpy(number, first, length);
  number[length] = '\0';
  value = std::strtod(number, nullptr);
  return true;
}

// Reads the elapsed seconds as hundredths. The fast way takes the form the logger writes at
// once, and checks the range of other short numbers by one division; the plain way gives
// every number to from_chars. Both then take the hundredths from the digits.
template <bool fast>
inline bool scan_elapsed(const char*& at, std::int64_t& hundredths) {
  const char* p = at;
  skip_space(p);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if constexpr (fast) {
    if (scan_written_elapsed(p, negative, hundredths)) {
      at = p;
      return true;
    }
  }

  // More than 19 digits overflow the mantissa, and such a number goes to from_chars.
  std::uint64_t mantissa = 0;
  const char* const whole_start = p;
  while (is_digit(*p)) mantissa = mantissa * 10 + digit_at(p++, 0);
  std::size_t digits = static_cast<std::size_t>(p - whole_start);
  std::size_t fraction_digits = 0;
  if (*p == '.') {
    const char* const fraction_start = ++p;
    while (is_digit(*p)) mantissa = mantissa * 10 + digit_at(p++, 0);
    fraction_digits = static_cast<std::size_t>(p - fraction_start);
    digits += fraction_digits;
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
  if (fast && !has_exponent && digits <= 19 && mantissa <= exact_integer_limit &&
      fraction_digits <= 22) {
    // Both operands are exact, so the one division rounds the decimal value correctly.
    result = static_cast<double>(mantissa) / exact_powers_of_ten[fraction_digits];
  } else if (!read_decimal(whole_start, p, result)) {
    return false;
  }
  if (!std::isfinite(result) || std::fabs(result) > max_elapsed_seconds) return false;
  const std::int64_t count = hundredths_of_decimal(whole_start, p);
  hundredths = negative ? -count : count;
  at = p;
  return true;
}

// The first ']', '}' or zero byte at or after the position: sixteen bytes at a time with
// SSE2, which takes a third of strcspn's time on short fields (bench/README.md), and by
// strcspn elsewhere.
inline const char* find_field_mark(const char* p) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i bracket = _mm_set1_epi8(']');
  const __m128i brace = _mm_set1_epi8('}');
  for (;; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i marks =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, zero),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, bracket), _mm_cmpeq_epi8(bytes, brace)));
    const unsigned found = static_cast<unsigned>(_mm_movemask_epi8(marks));
    if (found != 0) return p + std::countr_zero(found);
  }
#else
  return p + std::strcspn(p, "]}");
#endif
}

// Length of a name or argument field: up to the first ']' or the end of the text, or
// to the first character followed by '}' when that comes earlier.
inline std::size_t fast_field_length(const char* from) {
  const char* p = from;
  while (true) {
    const char* const mark = find_field_mark(p);
    if (*mark != '}') return static_cast<std::size_t>(mark - from);
    // The character before the '}' ends the field; a '}' in the first place ends nothing.
    if (mark > from) return static_cast<std::size_t>(mark - from) - 1;
    p = mark + 1;
  }
}

// The same length, found a byte at a time.
inline std::size_t plain_field_length(const char* from) {
  std::size_t length = 0;
  while (from[length] != '\0' && from[length] != ']' && from[length + 1] != '}') ++length;
  return length;
}

// The position a given number of characters on, but never past the end of the text.
inline const char* advance(const char* at, std::size_t count) {
  for (; count > 0 && *at != '\0'; --count) ++at;
  return at;
}

// The first "{[" at or after the position, or null.
inline const char* find_field_opening(const char* at) {
  for (const char* p = std::strchr(at, '{'); p != nullptr; p = std::strchr(p + 1, '{')) {
    if (p[1] == '[') return p;
  }
  return nullptr;
}

// One of a run record's readings, in the fast way or the plain one.
template <bool fast, numbers_kept kept>
inline bool scan_record_reading(const char*& at, logged_reading& read) {
  if constexpr (fast) {
    return scan_written_reading<kept>(at, read) || scan_general_reading(at, read);
  } else {
    return scan_general_reading(at, read);
  }
}

// Takes a run record apart, in the fast way or the plain one; the two give the same. A scan
// for counting checks the same, but the fast way then keeps only the start date of the
// readings, and leaves the argument string's length out unless asked for.
template <bool fast, bool counting = false, bool argument_length = true>
inline bool scan_record(const char* line, run_record_parts& parts) {
  constexpr numbers_kept start_kept = counting ? numbers_kept::date : numbers_kept::all;
  constexpr numbers_kept end_kept = counting ? numbers_kept::none : numbers_kept::all;
  const char* at = line;
  if (!scan_record_reading<fast, start_kept>(at, parts.start_reading) ||
      !scan_record_reading<fast, end_kept>(at, parts.end_reading)) {
    return false;
  }

  // The readings hold no '|', so the first one of the line lies after them; in a record
  // the logger wrote it is the next character but one.
  const char* bar;
  if constexpr (fast) {
    bar = at[0] == ' ' && at[1] == '|' ? at + 1 : std::strchr(at, '|');
  } else {
    bar = std::strchr(at, '|');
  }
  if (bar == nullptr) return false;
  // The bar and the blank after it are passed over.
  const char* number = advance(bar, 2);
  if (!scan_elapsed<fast>(number, parts.elapsed)) return false;

  // Between the bar and the end of the number there is no '{', so the search may start
  // there; in a record the logger wrote the "{[" follows after one blank.
  const char* opening;
  if constexpr (fast) {
    opening = number[0] == ' ' && number[1] == '{' && number[2] == '[' ? number + 1
                                                                       : find_field_opening(number);
  } else {
    opening = find_field_opening(number);
  }
  if (opening == nullptr) return false;
  const auto field_length = [](const char* from) {
    if constexpr (fast) {
      return fast_field_length(from);
    } else {
      return plain_field_length(from);
    }
  };
  parts.program_name = opening + 2;
  parts.program_name_length = field_length(parts.program_name);
  if (parts.program_name_length == 0) return false;
  // In a well-formed record the five characters after the name are "]} {[".
  parts.argument_string = advance(parts.program_name + parts.program_name_length, 5);
  if constexpr (argument_length) {
    parts.argument_string_length = field_length(parts.argument_string);
  }
  return true;
}

}  // namespace

bool scan_reading(const char*& at, logged_reading& reading) {
  if constexpr (!words_low_byte_first) return scan_general_reading(at, reading);
  return scan_written_reading(at, reading) || scan_general_reading(at, reading);
}

bool scan_run_record(const char* line, run_record_parts& parts) {
  return scan_record<words_low_byte_first>(line, parts);
}

bool scan_run_record_to_count(const char* line, run_record_parts& parts, bool argument_length) {
  return argument_length ? scan_record<words_low_byte_first, true, true>(line, parts)
                         : scan_record<words_low_byte_first, true, false>(line, parts);
}

namespace {

// The closing "]}" of a field is not part of its text.
std::string_view without_field_close(std::string_view field) {
  constexpr std::string_view field_close = "]}";
  if (field.size() >= field_close.size() &&
      field.substr(field.size() - field_close.size()) == field_close) {
    field.remove_suffix(field_close.size());
  }
  return field;
}

}  // namespace

whole_record_fields find_whole_fields(const char* line, const run_record_parts& parts) {
  constexpr std::string_view between_fields = "]} {[";
  const std::string_view from_name(parts.program_name);
  // In a record the logger wrote, the name ends where the reports' rule ends it.
  const std::size_t name_end =
      from_name.compare(parts.program_name_length, between_fields.size(), between_fields) == 0
          ? parts.program_name_length
          : from_name.find(between_fields);
  whole_record_fields whole;
  if (name_end == std::string_view::npos) {
    whole.program_name = without_field_close(from_name);
    whole.argument_string = from_name.substr(from_name.size());
    return whole;
  }
  whole.program_name = from_name.substr(0, name_end);
  const std::size_t arguments_begin =
      static_cast<std::size_t>(parts.program_name - line) + name_end + between_fields.size();
  const std::string_view record(line, arguments_begin + std::strlen(line + arguments_begin));
  const std::optional<found_run_facts> facts = find_run_facts(record, arguments_begin);
  const std::size_t arguments_end = facts ? facts->field_begin : record.size();
  whole.argument_string =
      without_field_close(record.substr(arguments_begin, arguments_end - arguments_begin));
  return whole;
}

namespace plain_scan {

bool scan_reading(const char*& at, logged_reading& reading) {
  return scan_general_reading(at, reading);
}

bool scan_run_record(const char* line, run_record_parts& parts) {
  return scan_record<false>(line, parts);
}

}  // namespace plain_scan
