/*
 * Turns printed decimals and durations into whole numbers and tests whether two of them lie at
 * most one unit apart. Working in integers keeps that test exact. For durations the calls have an
 * order: duration_length checks the shape and gives the length, and read_duration then takes
 * exactly that text without checking it again. A text that can mean two times gives both, and the
 * comparison accepts the two texts if one pairing fits.
 */
#include "mended_numbers.h"

#include <charconv>
#include <cstdlib>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of "D+" at `at`.
std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// A field of a duration at `at`: "-?D+" for the hours, "-?DD" for the others; its length or 0.
std::size_t field_length(std::string_view text, std::size_t at, bool any_digits) {
  std::size_t sign = at < text.size() && text[at] == '-' ? 1 : 0;
  const std::size_t digits = digits_at(text, at + sign);
  if (digits == 0 || (!any_digits && digits != 2)) return 0;
  return sign + digits;
}

// The result stays 0 when from_chars finds too large a number, so the callers bound the count of
// digits first.
std::int64_t whole_number(std::string_view digits) {
  std::int64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// Both operands stay below 3.7e18 in size, so neither difference can overflow.
bool close(std::int64_t a, std::int64_t b) { return a - b <= 1 && b - a <= 1; }

}  // namespace

std::optional<printed_decimal> read_decimal(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::size_t whole = digits_at(text, negative ? 1 : 0);
  std::size_t at = (negative ? 1 : 0) + whole;
  if (whole == 0) return std::nullopt;
  std::size_t decimals = 0;
  if (at < text.size() && text[at] == '.') {
    decimals = digits_at(text, at + 1);
    if (decimals == 0) return std::nullopt;
    at += 1 + decimals;
  }
  // Eighteen digits fit a 64-bit whole number; reports print far fewer.
  if (at != text.size() || whole + decimals > 18) return std::nullopt;
  printed_decimal number;
  number.decimals = static_cast<int>(decimals);
  const std::size_t first = negative ? 1 : 0;
  number.units = whole_number(text.substr(first, whole));
  for (std::size_t i = 0; i < decimals; ++i) {
    // Each decimal shifts the units by one place: "12.345" goes through 12, 123, 1234 and 12345.
    number.units = number.units * 10 + (text[first + whole + 1 + i] - '0');
  }
  // The sign comes last because the whole part of "-0.05" is 0 and could not carry it.
  if (negative) number.units = -number.units;
  return number;
}

bool within_one_last_unit(printed_decimal old_number, printed_decimal new_number) {
  return old_number.decimals == new_number.decimals && close(old_number.units, new_number.units);
}

std::size_t duration_length(std::string_view text) {
  const std::size_t hours = field_length(text, 0, true);
  // Thirteen characters of hours, sign included, make at most about 3.6e18 hundredths, which fits
  // 64 bits.
  if (hours == 0 || hours > 13 || hours >= text.size() || text[hours] != ':') return 0;
  const std::size_t minutes = field_length(text, hours + 1, false);
  std::size_t at = hours + 1 + minutes;
  if (minutes == 0 || at >= text.size() || text[at] != ':') return 0;
  const std::size_t seconds = field_length(text, at + 1, false);
  at += 1 + seconds;
  if (seconds == 0 || at + 3 > text.size() || text[at] != '.') return 0;
  if (!is_digit(text[at + 1]) || !is_digit(text[at + 2])) return 0;
  at += 3;
  // A third decimal rules the text out, so "1:02:03.456" gives 0 rather than a match on its start.
  if (at < text.size() && is_digit(text[at])) return 0;
  return at;
}

duration_values read_duration(std::string_view text) {
  const std::size_t hours_end = text.find(':');
  const std::size_t minutes_end = text.find(':', hours_end + 1);
  const std::size_t point = text.find('.', minutes_end + 1);
  const std::string_view hours = text.substr(0, hours_end);
  const std::string_view minutes = text.substr(hours_end + 1, minutes_end - hours_end - 1);
  const std::string_view seconds = text.substr(minutes_end + 1, point - minutes_end - 1);
  const std::int64_t cents = whole_number(text.substr(point + 1, 2));
  // One signed field makes the whole time negative, because a field that is zero may show no
  // minus.
  const bool negative = hours[0] == '-' || minutes[0] == '-' || seconds[0] == '-';
  auto magnitude = [](std::string_view field) {
    return whole_number(field[0] == '-' ? field.substr(1) : field);
  };
  // For "0:-01:-30.50" this is 9000, from which the negative branch makes -9000 - 100 + 50 =
  // -9050.
  const std::int64_t whole =
      (magnitude(hours) * 3600 + magnitude(minutes) * 60 + magnitude(seconds)) * 100;
  duration_values values;
  if (negative) {
    // Below the whole seconds cut toward zero: by 1 s less the hundredths shown, or exactly
    // the whole seconds where none are shown (or, from a double, the next second down).
    values.value = cents > 0 ? -whole - 100 + cents : -whole;
    if (cents == 0) values.other_value = -whole - 100;
  } else {
    values.value = whole + cents;
    if (whole == 0) values.other_value = cents - 100;
  }
  return values;
}

bool within_one_hundredth(const duration_values& old_time, const duration_values& new_time) {
  // Up to four pairs are tried: "0:-30:-06.00" stands for -180600 or -180700, and the second lies
  // one from the -180699 of "0:-30:-06.01".
  for (const auto& old_value :
       {std::optional<std::int64_t>(old_time.value), old_time.other_value}) {
    for (const auto& new_value :
         {std::optional<std::int64_t>(new_time.value), new_time.other_value}) {
      if (old_value && new_value && close(*old_value, *new_value)) return true;
    }
  }
  return false;
}
