#include "reporter/output/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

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
  char hours[400];
  if (std::isnan(seconds)) {
    std::snprintf(hours, sizeof hours, "nan");
  } else {
    std::snprintf(hours, sizeof hours, "%.0f", std::trunc(seconds / 3600.0) + 0.0);
  }
  const auto field = [](double v) { return std::isfinite(v) ? static_cast<int>(v) : 0; };
  char text[440];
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
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 11;
  };
  for (int i = 0; i < 200000; ++i) {
    const double unit = static_cast<double>(next()) * 0x1.0p-53;
    switch (i % 5) {
      case 0: values.push_back(unit * 100.0); break;                                   // a share
      case 1: values.push_back(static_cast<double>(next() % 100000) / 1000.0); break;  // on a step
      case 2: values.push_back((static_cast<double>(next() % 200000) + 0.5) / 1000.0); break;
      case 3: values.push_back(std::ldexp(unit, static_cast<int>(next() % 80) - 40)); break;
      default: values.push_back(-unit * 1e7); break;
    }
  }
  return values;
}

TEST(number_text, unsigned_and_two_digit_fields_match_printf) {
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
  for (const int value : {0, 5, 9, 10, 59, 99, 123, -1, -9, -10, -59, -123}) {
    char text[32];
    char expected[32];
    std::snprintf(expected, sizeof expected, "%2.2d", value);
    EXPECT_EQ(std::string(text, put_two_digits(text, value)), expected) << value;
  }
}

TEST(number_text, fixed3_rounds_like_printf) {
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
    if (fixed3(value) != printf_fixed3(value) && ++mismatches <= 10) {
      ADD_FAILURE() << fixed3(value) << " for " << printf_fixed3(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(number_text, durations_match_their_printf_form) {
  const double special[] = {60.0,
                            120.0,
                            -3600.0,
                            7200.0,
                            0x1p52,
                            -0x1p52 - 2,
                            std::nextafter(60.0, 0.0),
                            std::nextafter(3600.0, 0.0),
                            std::nextafter(3600.0, 1e9),
                            std::nextafter(-7200.0, 0.0),
                            0.0,
                            -0.0,
                            0.004,
                            59.999,
                            3599.99,
                            3600.0,
                            -0.5,
                            -3725.5,
                            1.44e8,
                            4e18,
                            -4e18,
                            1e300,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan("")};
  for (const double value : special) {
    EXPECT_EQ(format_duration(value), printf_duration(value)) << value;
  }
  int mismatches = 0;
  for (const double value : sample_values()) {
    if (format_duration(value) != printf_duration(value) && ++mismatches <= 10) {
      ADD_FAILURE() << format_duration(value) << " for " << printf_duration(value);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(duration, prints_each_field_truncated_from_the_seconds) {
  struct printed {
    double seconds;
    const char* text;
  };
  for (const printed& p :
       {printed{3725.5, "1:02:05.50"}, printed{90061.0, "25:01:01.00"}, printed{0.0, "0:00:00.00"},
        printed{-0.0, "0:00:00.00"}, printed{0.29, "0:00:00.28"}, printed{59.999, "0:00:59.99"},
        printed{-90.5, "0:-01:-30.50"}, printed{-7200.25, "-2:00:00.75"},
        printed{3599.99, "0:59:59.98"}, printed{40000.0 * 3600, "40000:00:00.00"},
        printed{32768.0 * 3600 + 61.5, "32768:01:01.50"},
        printed{1e6 * 3600 * 1000, "1000000000:00:00.00"}}) {
    EXPECT_EQ(format_duration(p.seconds), p.text) << p.seconds;
  }
}

TEST(duration, values_without_a_size_print_without_reading_past_a_field) {
  EXPECT_EQ(format_duration(std::numeric_limits<double>::infinity()), "inf:00:00.00");
  EXPECT_EQ(format_duration(-std::numeric_limits<double>::infinity()), "-inf:00:00.00");
  EXPECT_EQ(format_duration(std::nan("")), "nan:00:00.00");
  const std::string huge = format_duration(std::numeric_limits<double>::max());
  EXPECT_EQ(huge.size(), 305u + 9u) << huge;
}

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

TEST(plural, only_one_goes_without_s) {
  EXPECT_STREQ(plural_suffix(1), "");
  for (std::uint32_t count : {0u, 2u, 65537u, 4294967295u}) EXPECT_STREQ(plural_suffix(count), "s");
}

}  // namespace
