#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "reporter/output/record_spool.h"
#include "reporter/output/svg_chart.h"

// What the charts of the HTML page show: the entries with the most time, the rest summed,
// and the days put into columns of a day, a week, a month or a year.

/// The name of the bar or row that sums `count` entries left out: "other (12 tasks)", with
/// the plural given, "other (1 task)" for one.
std::string other_label(std::size_t count, const char* plural);

/// The `kept` bars with the most time, most first, and the others summed in one grey
/// bar labelled "other (N programs)" with the plural given. When only one bar would be
/// left out, it is kept instead.
std::vector<chart_bar> top_bars(std::vector<chart_bar> bars, std::size_t kept, const char* plural);

/// The bars that top_bars gives of many bars handed in one at a time, holding only the
/// `kept` + 1 with the most time and the sum of the others.
class top_bars_kept {
 public:
  explicit top_bars_kept(std::size_t kept) : kept_(kept) {}

  void add(std::string label, hundredths time);
  /// Adds `count` entries that are not handed one by one, together `time`; they go into
  /// the grey bar.
  void add_rest(std::size_t count, hundredths time);
  std::vector<chart_bar> bars(const char* plural) const;

 private:
  std::size_t kept_;
  std::vector<chart_bar> best_;  // most time first; of equal times, the first given first
  std::size_t count_ = 0;        // the bars handed in
  hundredths rest_;              // the time of those not in best_
  bool any_rest_ = false;        // whether add_rest was called
};

/// What one column of a chart by date stands for.
enum class column_span { day, week, month, year };

/// The span for days that lie from `first` to `last` (days_from_civil counts): a day
/// for up to a year, an ISO week for up to three years, a month for up to thirty, a year
/// beyond.
column_span span_of(std::int64_t first, std::int64_t last);

/// The time of one series (a program, a task) on one day (a day number).
struct day_amount {
  std::uint32_t day = 0;
  std::string series;
  hundredths time;
};

/// The time of numbered series (programs, tasks) by date, gathered one amount at a time.
/// The amounts are summed in cells as fine as the days so far call for (a day; the part of a
/// week in one month; a month; a year), which lie whole in a column of every span that more
/// days can lead to, and each cell's sums are put away in a temporary file once the amounts
/// move on to another cell. The chart reads them back, once the span is known, into the
/// columns of its series alone, so that it holds a time for each series and a few hundred
/// columns of the series shown, whatever the number of days.
class date_columns {
 public:
  void add(std::uint32_t day, std::uint32_t series, hundredths time);

  /// The chart as columns_by_date draws it, after the last add; `names` holds the name of
  /// each series number added. It takes the amounts put away: call it once.
  column_chart chart(const std::string& title, const std::vector<std::string>& names,
                     std::size_t kept, const char* plural);

 private:
  // The sum of one series in one cell, as put away.
  struct cell_amount {
    std::int64_t cell = 0;  // the cell's first day, a days_from_civil count
    hundredths time;
    std::uint32_t series = 0;
  };
  // Puts away the sums of the open cell.
  void close_cell();

  bool any_ = false;
  std::int64_t first_ = 0;  // days_from_civil counts of the earliest and the latest amount
  std::int64_t last_ = 0;
  column_span span_ = column_span::day;
  bool cell_open_ = false;
  std::int64_t cell_ = 0;                   // the open cell's first day
  std::int64_t cell_day_ = 0;               // the day of the last amount, in the open cell
  std::vector<hundredths> cell_times_;      // by series, in the open cell
  std::vector<bool> in_cell_;               // by series: added to in the open cell
  std::vector<std::uint32_t> cell_series_;  // the series added to in the open cell
  record_spool<cell_amount> cells_;
  std::vector<hundredths> series_times_;
};

/// A column for each day, week or month from the first amount to the last, or for each year
/// that has an amount, in calendar order; and a
/// series for each of the `kept` series with the most time, the rest summed as "other
/// (N tasks)" with the plural given. " per day" (or week, month, year) ends the title.
column_chart columns_by_date(const std::string& title, const std::vector<day_amount>& amounts,
                             std::size_t kept, const char* plural);
