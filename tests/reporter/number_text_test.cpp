/*
 * Compares the text from the number and duration formatters with what printf writes for the same
 * value, or with texts written out in tables. Helpers build the printf form, and a repeatable
 * stream of sample values joins the hand-picked edge cases. The duration tests take whole
 * hundredths of a second, up to the largest wide integer, and fix how negative times look.
 */
#include "reporter/output/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The result of put_fixed3 marks where the text ends, so the buffer needs no terminating zero.
std::string fixed3(double value) {
  char text[longest_fixed3 + 1];
  return std::string(text, put_fixed3(text, value));
}

std::string printf_fixed3(double value) {
  // The C libraries differ on the sign of a NaN, which MinGW's printf leaves out: the reports
  // have the form of glibc, which keeps it.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  char text[longest_fixed3 + 1];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The duration as printf prints its fields, the form the reports are written in.
std::string printf_duration(double seconds) {
  // The largest double divided by 3600 has 305 digits, so the hours fit.
  char hours[400];
  if (std::isnan(seconds)) {
    std::snprintf(hours, sizeof hours, "nan");
  } else {
    // Adding 0.0 turns a negative zero into a plain one: -30 s truncates to -0.0 hours, which
    // would print as "-0".
    std::snprintf(hours, sizeof hours, "%.0f", std::trunc(seconds / 3600.0) + 0.0);
  }
  // For an infinite time fmod gives NaN, and converting that to int is undefined, so such a field
  // counts as 0.
  const auto field = [](double v) { return std::isfinite(v) ? static_cast<int>(v) : 0; };
  char text[440];
  // For -90.25 s the hours are 0, the minutes -1 and the seconds -30, all cut towards zero, but
  // the hundredths are counted up from the floor, -91, and are 75: "0:-01:-30.75".
  std::snprintf(text, sizeof text, "%s:%2.2d:%2.2d.%2.2d", hours,
                field(std::fmod(seconds, 3600.0) / 60.0), field(std::fmod(seconds, 60.0)),
                field((seconds - std::floor(seconds)) * 100.0));
  return text;
}

// A fixed stream of doubles of every size and sign, most of them shares and durations.
std::vector<double> sample_values() {
  std::vector<double> values;
  std::uint64_t state = 12345;
  const auto next = [&state] {
    // Unsigned arithmetic wraps modulo 2^64, so each run draws the same values.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The upper 53 bits remain, as many as a double holds exactly; scaled by 2^-53 they lie from 0
    // up to, but not including, 1.
    return state >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const double unit = static_cast<double>(next()) * 0x1.0p-53;
    switch (i % 5) {
      case 0: values.push_back(unit * 100.0); break;                                   // a share
      case 1: values.push_back(static_cast<double>(next() % 100000) / 1000.0); break;  // on a step
      // Halfway between two thousandths, such as 0.0015, the rounding turns on which side of the
      // decimal value the nearest double lies.
      case 2: values.push_back((static_cast<double>(next() % 200000) + 0.5) / 1000.0); break;
      case 3: values.push_back(std::ldexp(unit, static_cast<int>(next() % 80) - 40)); break;
      default: values.push_back(-unit * 1e7); break;
    }
  }
  return values;
}

TEST(number_text, unsigned_and_two_digit_fields_match_printf) {
  // The mask leaves 2^63 - 1, the most a long long holds; 2^64 - 1 is tested by itself below.
  const long long cases[] = {
      0, 1, 9, 10, 99, 100, 4294967295ll, 18446744073709551615ull & 0x7fffffffffffffffll};
  for (const long long value : cases) {
    char text[32];
    char expected[32];
    std::snprintf(expected, sizeof expected, "%llu", static_cast<unsigned long long>(value));
    EXPECT_EQ(std::string(text, put_unsigned(text, static_cast<unsigned long long>(value))),
              expected);
  }
  // The longest, twenty digits.
  char longest[32];
  EXPECT_EQ(std::string(longest, put_unsigned(longest, 18446744073709551615ull)),
            "18446744073709551615");
  // The precision in %2.2d counts digits without the sign, so -1 gives "-01", while 123 keeps its
  // three digits.
  for (const int value : {0, 5, 9, 10, 59, 99, 123, -1, -9, -10, -59, -123}) {
    char text[32];
    char expected[32];
    std::snprintf(expected, sizeof expected, "%2.2d", value);
    EXPECT_EQ(std::string(text, put_two_digits(text, value)), expected) << value;
  }
}

TEST(number_text, fixed3_rounds_like_printf) {
  // 0.0625 and 0.1875 are exact in binary and lie halfway between thousandths, so rounding half to
  // even gives 0.062 and 0.188. -0.0004 rounds to zero but keeps its sign.
  const double special[] = {0.0,
                            -0.0,
                            0.0625,
                            0.1875,
                            2.5,
                            1.0005,
                            0.0005,
                            99.9995,
                            99.9996,
                            100.0,
                            -0.0004,
                            -0.0006,
                            1e6 - 0.0005,
                            1e6,
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan(""),
                            -std::nan("")};
  for (const double value : special) EXPECT_EQ(fixed3(value), printf_fixed3(value)) << value;
  int mismatches = 0;
  for (const double value : sample_values()) {
    // The count rises only when the texts differ and goes on past the tenth, so the output stays
    // short while the last check shows the full number.
    if (fixed3(value) != printf_fixed3(value) && ++mismatches <= 10) {
      ADD_FAILURE() << fixed3(value) << " for " << printf_fixed3(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Where the seconds are a double exactly (whole quarters of a second), the duration prints
// as the fields of the double always printed: negative times included, with their negative
// minutes and seconds and the hundredths above the second below.
TEST(number_text, durations_of_exact_doubles_keep_their_printf_form) {
  int mismatches = 0;
  for (std::int64_t count = -1500000; count <= 1500000; count += 25) {
    const std::string text = format_duration(hundredths{count});
    const std::string expected = printf_duration(static_cast<double>(count) / 100.0);
    if (text != expected && ++mismatches <= 10) {
      ADD_FAILURE() << text << " for " << expected << " (" << count << " hundredths)";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(duration, prints_each_field_of_the_exact_hundredths) {
  struct printed {
    wide_integer hundredths;
    const char* text;
  };
  const wide_integer largest = largest_wide_integer;
  // One factor is made wide before multiplying: 40000 * 360000 is 14,400,000,000, too much for a
  // 32-bit int.
  for (const printed& p : {
           printed{372550, "1:02:05.50"},
           printed{9006100, "25:01:01.00"},
           printed{0, "0:00:00.00"},
           // The figures whose doubles lie just below them print as they are written.
           printed{513, "0:00:05.13"},
           printed{29, "0:00:00.29"},
           printed{359999, "0:59:59.99"},
           printed{5999, "0:00:59.99"},
           printed{-9050, "0:-01:-30.50"},
           printed{-720025, "-2:00:00.75"},
           printed{-513, "0:00:-05.87"},
           printed{-1, "0:00:00.99"},
           printed{wide_integer{40000} * 360000, "40000:00:00.00"},
           printed{wide_integer{32768} * 360000 + 6150, "32768:01:01.50"},
           // Beyond 64 bits, and the largest sum there can be.
           printed{wide_integer{1000000000000000000} * 36000000 + 12345,
                   "100000000000000000000:02:03.45"},
           printed{largest, "472614398501303421476909176988566:57:37.27"},
           printed{-largest, "-472614398501303421476909176988566:-57:-37.73"},
       }) {
    EXPECT_EQ(format_duration(hundredths{p.hundredths}), p.text) << p.text;
  }
  // Hours, minutes and seconds each carry a sign here, which makes this the longest text of the
  // table.
  EXPECT_LE(format_duration(hundredths{-largest}).size(), longest_duration);
}

// Unlike in a duration, the decimals of a negative time are not counted up from the second below:
// -5 gives "-0.05", not a fraction of 95.
TEST(duration, seconds_print_with_two_exact_decimals) {
  struct printed {
    wide_integer hundredths;
    const char* text;
  };
  const wide_integer largest = largest_wide_integer;
  for (const printed& p : {
           printed{0, "0.00"},
           printed{513, "5.13"},
           printed{29, "0.29"},
           printed{-5, "-0.05"},
           printed{-150, "-1.50"},
           printed{100000000000000, "1000000000000.00"},
           printed{largest, "1701411834604692317316873037158841057.27"},
           printed{-largest, "-1701411834604692317316873037158841057.27"},
       }) {
    EXPECT_EQ(format_seconds(hundredths{p.hundredths}), p.text) << p.text;
  }
}

// A double would round the largest 64-bit count up to one ending in 16, so the expected .15 shows
// that no digit was lost.
TEST(duration, whole_hundredths_print_exactly) {
  // 513 hundredths are 5.13 s, which a double holds as a little less.
  const struct {
    std::uint64_t hundredths;
    const char* text;
  } cases[] = {{0, "0:00:00.00"},
               {513, "0:00:05.13"},
               {6000, "0:01:00.00"},
               {359999, "0:59:59.99"},
               {360000, "1:00:00.00"},
               {std::numeric_limits<std::uint64_t>::max(), "51240955760304:18:36.15"}};
  for (const auto& c : cases) EXPECT_EQ(format_hundredths(c.hundredths), c.text) << c.hundredths;
}

// The low 16 bits of 65537 are 1, so a count cut to 16 bits would wrongly lose its s.
TEST(plural, only_one_goes_without_s) {
  EXPECT_STREQ(plural_suffix(1), "");
  for (std::uint32_t count : {0u, 2u, 65537u, 4294967295u}) EXPECT_STREQ(plural_suffix(count), "s");
}

}  // namespace
