#pragma once

#include <compare>
#include <cstdint>

#if defined(__SIZEOF_INT128__)

/// A signed integer of 128 bits. A run record holds at most 10^12 hundredths, so a sum of
/// them cannot overflow before 10^26 records.
__extension__ typedef __int128 wide_integer;
/// Its unsigned form, for the digits of a magnitude.
__extension__ typedef unsigned __int128 wide_unsigned;
/// The largest wide_integer.
inline constexpr wide_integer largest_wide_integer =
    static_cast<wide_integer>(~wide_unsigned{0} >> 1);
// Aligned as a 64-bit word, as 128 bits need not be, which keeps the tables' entries and the
// page's rows small.
#define HUNDREDTHS_LAYOUT __attribute__((packed, aligned(8)))

#else

// Without a native 128-bit type, the same in two 64-bit words (slower, as exact).
#include "reporter/count/hundredths_fallback.h"
using wide_integer = pair_integer;
using wide_unsigned = pair_unsigned;
inline constexpr wide_integer largest_wide_integer =
    pair_integer::from_bits({~std::uint64_t{0} >> 1, ~std::uint64_t{0}});
#define HUNDREDTHS_LAYOUT

#endif

/// A length of time in whole hundredths of a second: one run's elapsed time as its record
/// holds it, rounded to the hundredth once when it is read, or a sum of any number of them.
/// Sums are exact, so that every report of one log, in every format, gives the same figures.
struct HUNDREDTHS_LAYOUT hundredths {
  wide_integer count = 0;

  constexpr hundredths& operator+=(hundredths other) {
    count += other.count;
    return *this;
  }
  friend constexpr hundredths operator+(hundredths a, hundredths b) { return a += b; }
  friend constexpr bool operator==(hundredths a, hundredths b) { return a.count == b.count; }
  friend constexpr std::strong_ordering operator<=>(hundredths a, hundredths b) {
    return a.count < b.count   ? std::strong_ordering::less
           : a.count > b.count ? std::strong_ordering::greater
                               : std::strong_ordering::equal;
  }

  /// The seconds as a double, for what is drawn rather than printed.
  double seconds() const { return static_cast<double>(count) / 100.0; }
};

/// The time of one run from its elapsed hundredths.
constexpr hundredths run_time(std::int64_t elapsed) { return hundredths{elapsed}; }
