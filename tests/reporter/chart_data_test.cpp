/*
 * Checks how amounts of time become the bars and columns of a chart. Small helpers turn day
 * numbers, bars and series into plain text or seconds, so that a test compares whole results at
 * once. The bar tests rank a list and fold its tail into one "other" bar. The column tests feed
 * amounts by day, either as a list through columns_by_date or one by one through date_columns, and
 * read back titles, column names and a table of times indexed by series, then by column. Spans
 * from one day to thousands of years lead them through day, week, month and year columns.
 */
#include "reporter/output/chart_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "reporter/count/calendar.h"

namespace {

// day_number takes the month first and a 16-bit year counted from 1900, so the year 1826 goes in
// as -74 and 32000 as 30100.
std::uint32_t day_of(int year, int month, int day) {
  return day_number(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day),
                    static_cast<std::int16_t>(year - 1900));
}

// A time of whole seconds.
hundredths sec(int seconds) { return hundredths{seconds * 100}; }

// Each time of a series in seconds.
std::vector<double> seconds_of(const std::vector<hundredths>& times) {
  std::vector<double> seconds;
  for (const hundredths time : times) seconds.push_back(time.seconds());
  return seconds;
}

// Writes each bar as "label=seconds" and a space, with a star after the seconds of an "other" bar.
// The cast drops fractions of a second, so only whole seconds can be told apart here.
std::string labels(const std::vector<chart_bar>& bars) {
  std::string text;
  for (const chart_bar& bar : bars) {
    text += bar.label + "=" + std::to_string(static_cast<int>(bar.time.seconds())) +
            (bar.other ? "* " : " ");
  }
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

TEST(chart_data, top_bars_keep_the_most_time_and_sum_the_rest) {
  std::vector<chart_bar> bars;
  // The bars go in from the shortest to the longest, so a right result cannot come from the order
  // given.
  for (int i = 1; i <= 6; ++i) bars.push_back({"p" + std::to_string(i), sec(i * 10)});
  // The three bars left out are p1, p2 and p3: 10 + 20 + 30 = 60 seconds.
  EXPECT_EQ(labels(top_bars(bars, 3, "programs")), "p6=60 p5=50 p4=40 other (3 programs)=60* ");
  // One bar left out would stand alone in "other": it is shown as itself.
  EXPECT_EQ(labels(top_bars(bars, 5, "programs")), "p6=60 p5=50 p4=40 p3=30 p2=20 p1=10 ");
  // Equal times keep the order given.
  EXPECT_EQ(labels(top_bars({{"b", sec(5)}, {"a", sec(5)}, {"c", sec(7)}}, 10, "tasks")),
            "c=7 b=5 a=5 ");
  // No bars give no "other" bar either.
  EXPECT_EQ(labels(top_bars({}, 10, "tasks")), "");
}

TEST(chart_data, bars_handed_in_one_at_a_time_keep_what_top_bars_keeps) {
  // With three bars kept, a list of four leaves out one, which is shown as itself, and a list of
  // five sums the 1 and the 2 to 3 seconds. In the last list four bars of 9 seconds compete for
  // three places: b1, b3 and b6 win, and b8 joins the other five in a sum of 15.
  const std::vector<std::vector<int>> cases = {
      {},
      {5},
      {1, 2, 3, 4},
      {1, 2, 3, 4, 5},        // one bar left out: kept
      {1, 2, 3, 4, 5, 6, 7},  // two left out
      {4, 4, 4, 4, 4, 4, 4},  // equal times: the first ones
      {-3, 9, 0, 9, -1, 2, 9, 8, 9},
  };
  for (const std::vector<int>& seconds : cases) {
    std::vector<chart_bar> all;
    top_bars_kept kept(3);
    for (std::size_t i = 0; i < seconds.size(); ++i) {
      all.push_back({"b" + std::to_string(i), sec(seconds[i])});
      kept.add(all.back().label, sec(seconds[i]));
    }
    // Both ways get the same bars in the same order, so this shows that they agree; what top_bars
    // itself gives is pinned by the test above.
    EXPECT_EQ(labels(kept.bars("tasks")), labels(top_bars(all, 3, "tasks")))
        << seconds.size() << " bars";
  }
}

// A column's time of a series is summed exactly, beyond 64 bits and below them, whether its
// amounts meet in one cell or in cells put away apart.
TEST(chart_data, amounts_beyond_64_bits_add_up_exactly) {
  date_columns columns;
  const hundredths largest{std::numeric_limits<std::int64_t>::max()};
  // The shift is made in the wide type, since 1 << 70 does not fit an int or a 64-bit integer.
  const hundredths beyond{wide_integer{1} << 70};
  const std::uint32_t first = day_of(2026, 3, 5);
  for (const hundredths time : {largest, largest, hundredths{1}, beyond, hundredths{-3}}) {
    columns.add(first, 0, time);
  }
  // A day seven later stretches the chart to eight day columns, and the amount lands in the last.
  columns.add(first + 7, 0, hundredths{5});
  // Each of the two cells of series 1 fits 64 bits, but their sum is one below the smallest 64-bit
  // value, so the total of the series needs the wide type.
  columns.add(first, 1, hundredths{std::numeric_limits<std::int64_t>::min()});
  columns.add(first + 1, 1, hundredths{-1});
  columns.add(first, 0, largest);  // the day's cell again, after others
  const column_chart chart = columns.chart("T", {"a", "b"}, 8, "tasks");
  ASSERT_EQ(chart.times.size(), 2u);
  ASSERT_EQ(chart.columns.size(), 8u);
  // The 1 and the -3 make the -2; the third largest is the one added after the other cells.
  EXPECT_EQ(chart.times[0][0], largest + largest + largest + beyond + hundredths{-2});
  EXPECT_EQ(chart.times[0][7], hundredths{5});
  EXPECT_EQ(chart.times[1][0], hundredths{std::numeric_limits<std::int64_t>::min()});
  EXPECT_EQ(chart.times[1][1], hundredths{-1});
}

TEST(chart_data, the_span_of_the_days_chooses_the_column) {
  EXPECT_EQ(span_of(0, 0), column_span::day);
  // The limits are inclusive: a difference of 366 days still gives days and 367 gives weeks; 1098
  // gives weeks and 1099 months.
  EXPECT_EQ(span_of(0, 366), column_span::day);
  EXPECT_EQ(span_of(0, 367), column_span::week);
  EXPECT_EQ(span_of(0, 3 * 366), column_span::week);
  EXPECT_EQ(span_of(0, 3 * 366 + 1), column_span::month);
  EXPECT_EQ(span_of(0, 30 * 366 + 1), column_span::year);
}

TEST(chart_data, columns_run_through_the_days_in_calendar_order) {
  // 6 March comes before 5 March here, while the columns must still start with the earlier day.
  const std::vector<day_amount> amounts = {
      {day_of(2026, 3, 6), "EDIT", sec(100)},
      {day_of(2026, 3, 5), "EDIT", sec(400)},
      {day_of(2026, 3, 5), "CALC", sec(200)},
      {day_of(2026, 3, 6), "EDIT", sec(50)},  // the day came back: the same column
      {day_of(2026, 3, 9), "CALC", sec(10)},
  };
  const column_chart chart = columns_by_date("Time by program", amounts, 8, "programs");
  EXPECT_EQ(chart.title, "Time by program per day");
  EXPECT_EQ(chart.axis_title, "day");
  EXPECT_EQ(joined(chart.columns), "2026-03-05 2026-03-06 2026-03-07 2026-03-08 2026-03-09");
  // Series stand by their total, largest first: EDIT has 100 + 400 + 50 = 550 seconds, CALC 210.
  EXPECT_EQ(joined(chart.series), "EDIT CALC");
  EXPECT_FALSE(chart.last_series_is_other);
  ASSERT_EQ(chart.times.size(), 2u);
  // 7 and 8 March have no amounts but keep their columns, with zero times.
  EXPECT_EQ(seconds_of(chart.times[0]), (std::vector<double>{400.0, 150.0, 0.0, 0.0, 0.0}));
  EXPECT_EQ(seconds_of(chart.times[1]), (std::vector<double>{200.0, 0.0, 0.0, 0.0, 10.0}));
}

TEST(chart_data, long_spans_give_weeks_months_or_years) {
  // ISO weeks: 1 January 2026 is a Thursday (week 1 of 2026); 1 January 2027 is a Friday,
  // in week 53 of 2026; 4 January 2027 begins week 1 of 2027.
  const std::vector<day_amount> weekly = {
      {day_of(2025, 12, 29), "a", sec(1)}, {day_of(2026, 1, 4), "a", sec(2)},
      {day_of(2026, 1, 5), "a", sec(4)},   {day_of(2027, 1, 1), "a", sec(8)},
      {day_of(2027, 1, 4), "a", sec(16)},
  };
  const column_chart weeks = columns_by_date("T", weekly, 8, "tasks");
  EXPECT_EQ(weeks.title, "T per ISO week");
  // The first and last days are Mondays 371 days apart, too far for day columns: 53 weeks, and one
  // more because both ends count.
  ASSERT_EQ(weeks.columns.size(), 54u);
  EXPECT_EQ(weeks.columns[0] + " " + weeks.columns[1] + " " + weeks.columns[2],
            "2026-W01 2026-W02 2026-W03");
  EXPECT_EQ(weeks.columns[52] + " " + weeks.columns[53], "2026-W53 2027-W01");
  const std::vector<double> week = seconds_of(weeks.times[0]);
  // Week 1 of 2026 holds both 29 December 2025 and 4 January 2026, so its time is 1 + 2 = 3.
  EXPECT_EQ((std::vector<double>{week[0], week[1], week[2], week[52], week[53]}),
            (std::vector<double>{3.0, 4.0, 0.0, 8.0, 16.0}));

  const column_chart months = columns_by_date("T",
                                              {{day_of(2020, 1, 31), "a", sec(1)},
                                               {day_of(2020, 1, 1), "a", sec(1)},
                                               {day_of(2026, 12, 1), "a", sec(1)}},
                                              8, "tasks");
  ASSERT_EQ(months.columns.size(), 7u * 12);
  EXPECT_EQ(months.columns[0] + " " + months.columns[1] + " " + months.columns[83],
            "2020-01 2020-02 2026-12");
  EXPECT_EQ(months.times[0][0], sec(2));
  EXPECT_EQ(months.times[0][83], sec(1));

  // A damaged reading far in the future or before 1900 makes a span of years.
  const column_chart years = columns_by_date("T",
                                             {{day_of(1988, 1, 4), "a", sec(1)},
                                              {day_of(1826, 5, 1), "a", sec(1)},
                                              {day_of(32000, 1, 1), "a", sec(1)}},
                                             8, "tasks");
  // Only years that hold an amount get a column, whereas empty days, weeks and months are filled
  // in; filled in, this span would have 30175 columns.
  EXPECT_EQ(joined(years.columns), "1826 1988 32000");
}

// Amounts given day after day pass through every span; each column ends with the sum of its
// days, whichever spans they were gathered in first.
TEST(chart_data, columns_made_coarser_as_the_days_go_on_keep_every_amount) {
  struct span_case {
    int years;
    const char* title;
    std::size_t columns;
  };
  // The two years have 730 days from a Monday on, which is 104 full weeks and two days, hence 105
  // columns.
  for (const span_case& c : {span_case{1, "T per day", 365}, span_case{2, "T per ISO week", 105},
                             span_case{10, "T per month", 120}, span_case{40, "T per year", 40}}) {
    date_columns columns;
    const std::int64_t first = days_from_civil(1990, 1, 1);
    const std::int64_t end = days_from_civil(1990 + c.years, 1, 1);
    for (std::int64_t d = first; d < end; ++d) {
      const civil_date date = civil_from_days(d);
      const std::uint32_t day = day_of(static_cast<int>(date.year), date.month, date.day);
      columns.add(day, 0, sec(1));
      // Series 1 gets the even day numbers and series 2 the odd ones, so each day adds three
      // seconds in all.
      columns.add(day, static_cast<std::uint32_t>(1 + d % 2), sec(2));
    }
    const column_chart chart = columns.chart("T", {"one", "even", "odd"}, 8, "tasks");
    SCOPED_TRACE(c.title);
    EXPECT_EQ(chart.title, c.title);
    ASSERT_EQ(chart.columns.size(), c.columns);
    ASSERT_EQ(chart.times.size(), 3u);
    hundredths sum;
    for (const std::vector<hundredths>& series : chart.times) {
      for (const hundredths time : series) sum += time;
    }
    EXPECT_EQ(sum, hundredths{300 * (end - first)});
    if (c.years == 10) {
      // Each month holds its own days, those gathered while the columns were weeks too.
      const auto one = static_cast<std::size_t>(
          std::find(chart.series.begin(), chart.series.end(), "one") - chart.series.begin());
      // All three series total 3652 seconds over the ten years, but a month of 31 days gives "one"
      // 31 and the others 30 and 32. The series is therefore found by name, and this stops the
      // test before a failed search is used as an index.
      ASSERT_LT(one, chart.series.size());
      for (std::size_t m = 0; m < chart.columns.size(); ++m) {
        const int year = 1990 + static_cast<int>(m / 12);
        const int month = 1 + static_cast<int>(m % 12);
        // For December, month / 12 and month % 12 + 1 are both 1, which gives 1 January of the
        // next year.
        const std::int64_t length =
            days_from_civil(year + month / 12, month % 12 + 1, 1) - days_from_civil(year, month, 1);
        EXPECT_EQ(chart.times[one][m], sec(static_cast<int>(length))) << chart.columns[m];
      }
    }
    if (c.years == 40) {
      // 1992 is a leap year: 366 days, one second each for "one".
      EXPECT_EQ(chart.columns[2], "1992");
      // The position of the series does not matter here: the 183 even and 183 odd days of 1992 at
      // two seconds each also make 366.
      EXPECT_EQ(chart.times[2][2], sec(366)) << joined(chart.series);
    }
  }
}

TEST(chart_data, series_beyond_the_kept_ones_are_summed_as_other) {
  std::vector<day_amount> amounts;
  for (int i = 0; i < 12; ++i) {
    amounts.push_back({day_of(2026, 3, 5), "p" + std::to_string(i), sec(100 + i)});
    amounts.push_back({day_of(2026, 3, 6), "p" + std::to_string(i), sec(1)});
  }
  const column_chart chart = columns_by_date("T", amounts, 8, "programs");
  // "other" stands last although its 410 seconds exceed the 112 of p11.
  EXPECT_EQ(joined(chart.series), "p11 p10 p9 p8 p7 p6 p5 p4 other (4 programs)");
  EXPECT_TRUE(chart.last_series_is_other);
  EXPECT_EQ(seconds_of(chart.times[8]), (std::vector<double>{100.0 + 101.0 + 102.0 + 103.0, 4.0}));
}

}  // namespace
