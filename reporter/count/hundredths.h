#pragma once

#include <compare>
#include <cstdint>

#if !defined(__SIZEOF_INT128__)
#error "the sums of elapsed times need a 128-bit integer type"
#endif

/// A signed integer of 128 bits. A run record holds at most 10^12 hundredths, so a sum of
/// them cannot overflow before 10^26 records.
__extension__ typedef __int128 wide_integer;
/// Its unsigned form, for the digits of a magnitude.
__extension__ typedef unsigned __int128 wide_unsigned;

/// A length of time in whole hundredths of a second: one run's elapsed time as its record
/// holds it, rounded to the hundredth once when it is read, or a sum of any number of them.
/// Sums are exact, so that every report of one log, in every format, gives the same figures.
/// It is aligned as a 64-bit word, as 128 bits need not be, which keeps the tables' entries
/// and the page's rows small.
struct __attribute__((packed, aligned(8))) hundredths {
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
