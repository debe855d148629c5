#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The numbers that summing durations in exact hundredths may move, read from their text as
// the reporter prints them, and the one step each may move by. The reporter that summed
// binary doubles cut or rounded each sum and each share once from a double a little off the
// exact value, so a printed figure lies at most one unit of its last place from the exact
// one; a larger gap is some other change.

/// A decimal number as printed: its digits as a whole number of units of its last place.
struct printed_decimal {
  std::int64_t units = 0;
  int decimals = 0;
};

/// Reads the whole of `text` as "-?D+" or "-?D+.D+"; nothing for anything else.
std::optional<printed_decimal> read_decimal(std::string_view text);

/// Whether both have the same number of decimals and lie at most one unit of it apart.
bool within_one_last_unit(printed_decimal old_number, printed_decimal new_number);

/// The values in hundredths that a duration's text can stand for. The hours, minutes and
/// seconds are each cut toward zero from the time and the hundredths are those above the
/// whole second below it (-90.5 s shows 0:-01:-30.50), so a time above -1 s prints like a
/// positive one ("0:00:00.99" is 0.99 s or -0.01 s), and a negative time with no hundredths
/// shows the same fields as one that lies just above the next whole second down: the earlier
/// reporter printed -1806.999... s, a double a little off -1806.99, as "0:-30:-06.00", whose
/// hundredths are -1807.00. Such texts stand for two values; every other text for one.
struct duration_values {
  std::int64_t value = 0;
  std::optional<std::int64_t> other_value;
};

/// The length of the duration text that `text` begins with
/// ("H:MM:SS.hh", the hours, minutes and seconds each with a possible minus sign, at most
/// 12 digits of hours so that every value fits 64 bits), or 0.
std::size_t duration_length(std::string_view text);

/// Reads a text that duration_length() measured whole.
duration_values read_duration(std::string_view text);

/// Whether some value of each lies at most one hundredth from some value of the other.
bool within_one_hundredth(const duration_values& old_time, const duration_values& new_time);
