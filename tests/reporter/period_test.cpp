/*
 * Checks how date words are read, how a since and an until word become a period or an error
 * message, and which logged readings a period contains. The current date is handed in as an
 * argument, so the results do not depend on the clock. Dates are compared as text, with "none" for
 * no date, which lets one table column hold the expected result and makes failures readable.
 */
#include "reporter/read/period.h"

#include <gtest/gtest.h>

#include <string>

#include "reporter/log_checks.h"

namespace {

// The expected dates of the relative words are counted back from this one, so changing it means
// working them out again.
const civil_date today{2026, 3, 15};

std::string text_of(const std::optional<civil_date>& date) {
  if (!date) return "none";
  char text[48];
  // The cast makes the year fit %lld whatever its own integer type, and %04 pads the year 1 to
  // "0001".
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(date->year),
                date->month, date->day);
  return text;
}

logged_reading reading_on(int year, int month, int day, int hours = 12) {
  return logged_at(year, month, day, hours, 0, 0, 0);
}

// Case and leading zeros make no difference. Counting back follows the calendar: 15 days before 15
// March 2026 is 28 February, but one day before 1 March 2024 is 29 February, as that is a leap
// year.
TEST(period, every_form_of_date_word_names_its_date) {
  const struct {
    const char* word;
    civil_date today;
    const char* date;
  } cases[] = {
      {"2026-03-01", today, "2026-03-01"}, {"2024-02-29", today, "2024-02-29"},
      {"0001-01-01", today, "0001-01-01"}, {"9999-12-31", today, "9999-12-31"},
      {"today", today, "2026-03-15"},      {"TODAY", today, "2026-03-15"},
      {"yesterday", today, "2026-03-14"},  {"yesterday", {2026, 1, 1}, "2025-12-31"},
      {"0d", today, "2026-03-15"},         {"7d", today, "2026-03-08"},
      {"7D", today, "2026-03-08"},         {"007d", today, "2026-03-08"},
      {"15d", today, "2026-02-28"},        {"1d", {2024, 3, 1}, "2024-02-29"},
      {"365d", today, "2025-03-15"},       {"99999d", today, "1752-05-31"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(parse_date(c.word, c.today)), c.date) << c.word;
  }
}

TEST(period, a_word_that_is_no_date_names_none) {
  // The whole word must match, without trimming. 100000d is one more than the largest count
  // accepted above, and the long row of nines exceeds 64 bits, so it must not wrap round to a
  // small count.
  const char* const words[] = {
      "",
      "2026-02-30",
      "2025-02-29",
      "2026-13-01",
      "2026-00-10",
      "2026-01-00",
      "2026-04-31",
      "2026-3-1",
      "26-03-01",
      "2026/03/01",
      "2026-03-01x",
      " 2026-03-01",
      "2026-03-01 ",
      "+2026-03-01",
      "-1d",
      "+1d",
      "100000d",
      "99999999999999999999999d",
      "d",
      "7dd",
      "7 d",
      "7",
      "x7d",
      "tomorrow",
      "todayx",
      "to day",
      "yesterday1",
  };
  for (const char* word : words) {
    EXPECT_EQ(text_of(parse_date(word, today)), "none") << '"' << word << '"';
  }
}

TEST(period, read_period_gives_the_period_or_the_message) {
  // A null word leaves that end open, and a null description marks a row that expects an error.
  // When both words are bad only the first is named. In the row "today" and "1d" both are good,
  // but 14 March comes before 15 March, so the message quotes the pair as typed.
  const struct {
    const char* since;
    const char* until;
    const char* error;
    const char* described;
  } cases[] = {
      {nullptr, nullptr, "", "all dates"},
      {"2026-03-01", nullptr, "", "from 2026-03-01"},
      {nullptr, "yesterday", "", "up to 2026-03-14"},
      {"7d", "today", "", "2026-03-08 to 2026-03-15"},
      {"today", "today", "", "2026-03-15 to 2026-03-15"},
      {"2026-02-30", nullptr, "WEXA: bad date \"2026-02-30\"\n", nullptr},
      {"today", "2026-13-01", "WEXA: bad date \"2026-13-01\"\n", nullptr},
      {"nonsense", "also nonsense", "WEXA: bad date \"nonsense\"\n", nullptr},
      {"today", "1d", "WEXA: bad date \"today..1d\"\n", nullptr},
      {"2026-03-02", "2026-03-01", "WEXA: bad date \"2026-03-02..2026-03-01\"\n", nullptr},
      // A terminal is given no control byte of the word to obey.
      {"\x1b]0;x\x07", nullptr, "WEXA: bad date \" ]0;x \"\n", nullptr},
  };
  for (const auto& c : cases) {
    const period_result result = read_period(c.since, c.until, today);
    EXPECT_EQ(result.error, c.error)
        << (c.since ? c.since : "-") << " " << (c.until ? c.until : "-");
    if (c.described != nullptr) {
      EXPECT_EQ(describe_period(result.period), c.described);
    }
  }
}

TEST(period, contains_the_readings_of_its_dates_from_first_to_last_hundredth) {
  const report_period period{civil_date{2026, 3, 1}, civil_date{2026, 3, 31}};
  logged_reading last_moment = reading_on(2026, 3, 31, 23);
  last_moment.minutes = 59;
  last_moment.seconds = 59;
  last_moment.hundredths = 99;
  // The year has to count along with month and day, or 15 March 2025 would pass; 1826 even shares
  // its last two digits with 2026. Month 15 of 2025 is twelve months and three more, hence March
  // 2026.
  const struct {
    logged_reading reading;
    bool inside;
  } cases[] = {
      {reading_on(2026, 2, 28, 23), false},
      {reading_on(2026, 3, 1, 0), true},
      {last_moment, true},
      {reading_on(2026, 4, 1, 0), false},
      {reading_on(2025, 3, 15), false},  // the same month a year before
      {reading_on(1826, 3, 15), false},  // a date before 1900
      // Fields out of range count as the dates they roll over to.
      {reading_on(2026, 2, 29), true},   // 1 March
      {reading_on(2026, 4, 0), true},    // 31 March
      {reading_on(2026, 3, 32), false},  // 1 April
      {reading_on(2025, 15, 1), true},   // March 2026
      {reading_on(2027, 0, 31), false},  // December 2026
  };
  for (const auto& c : cases) {
    EXPECT_EQ(period_contains(period, c.reading), c.inside)
        << c.reading.year << "-" << c.reading.month << "-" << c.reading.day;
  }
}

TEST(period, an_open_end_leaves_its_side_unbounded) {
  const report_period from{civil_date{2026, 3, 1}, std::nullopt};
  const report_period up_to{std::nullopt, civil_date{2026, 3, 1}};
  EXPECT_TRUE(period_contains(from, reading_on(2026, 3, 1)));
  EXPECT_TRUE(period_contains(from, reading_on(2900, 1, 1)));
  EXPECT_FALSE(period_contains(from, reading_on(2026, 2, 28)));
  EXPECT_TRUE(period_contains(up_to, reading_on(1800, 1, 1)));
  EXPECT_FALSE(period_contains(up_to, reading_on(2026, 3, 2)));
  // With both ends open even month 0, day 0 is inside, though it rolls over to 30 November 1899.
  EXPECT_TRUE(period_contains(report_period{}, reading_on(1900, 0, 0)));
}

}  // namespace
