#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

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

/// The time of (column, series) pairs in one flat table, each column known by its first
/// day (a days_from_civil count).
class column_amounts {
 public:
  void add(std::int64_t start, std::uint32_t series, hundredths time);
  /// Calls visit(start, series, time) for each pair that has been added to.
  template <typename visitor>
  void for_each(visitor visit) const {
    for (const slot& s : slots_) {
      if (s.key == empty_key) continue;
      hundredths time{s.time};
      if (!beyond_.empty()) {
        const auto more = beyond_.find(s.key);
        if (more != beyond_.end()) time += more->second;
      }
      visit(starts_[s.key >> 32], static_cast<std::uint32_t>(s.key), time);
    }
  }
  /// The first days of the columns that have an amount, in calendar order.
  std::vector<std::int64_t> column_starts() const;
  void clear() { *this = column_amounts(); }

 private:
  static constexpr std::uint64_t empty_key = ~std::uint64_t{0};
  // A pair's time in 64 bits, which every log short of millions of the longest runs in
  // one column keeps within; what would overflow them goes to beyond_, so that the table
  // stays small and the sums exact.
  struct slot {
    std::uint64_t key = empty_key;  // the column's number above, the series below
    std::int64_t time = 0;          // hundredths
  };
  std::uint32_t column_number(std::int64_t start);
  void grow();

  std::vector<slot> slots_;  // open addressing, a power of two of them, at most half used
  std::size_t used_ = 0;
  std::unordered_map<std::uint64_t, hundredths> beyond_;  // by key
  std::map<std::int64_t, std::uint32_t> number_of_start_;
  std::vector<std::int64_t> starts_;  // by column number
  std::int64_t cached_start_ = 0;     // the column of the last amount
  std::uint32_t cached_number_ = 0;
  bool cached_ = false;
};

/// The time of numbered series (programs, tasks) by date, gathered one amount at a time.
/// The columns are kept as fine as the days so far call for and made coarser as their span
/// grows (days, then weeks and months side by side, then months, then years), so that it holds
/// at most a few hundred columns (or one per year that has an amount) whatever the number of
/// days, and a pair of numbers for each series in each.
class date_columns {
 public:
  void add(std::uint32_t day, std::uint32_t series, hundredths time);

  /// The chart as columns_by_date draws it; `names` holds the name of each series number
  /// added.
  column_chart chart(const std::string& title, const std::vector<std::string>& names,
                     std::size_t kept, const char* plural) const;

 private:
  // Moves the amounts into the columns of a coarser span.
  void coarsen(column_span to);

  bool any_ = false;
  std::int64_t first_ = 0;  // days_from_civil counts of the earliest and the latest amount
  std::int64_t last_ = 0;
  column_span span_ = column_span::day;
  column_amounts days_;
  column_amounts weeks_;  // kept beside the months while the span may still end in weeks
  column_amounts months_;
  column_amounts years_;
  std::vector<hundredths> series_times_;
};

/// A column for each day, week or month from the first amount to the last, or for each year
/// that has an amount, in calendar order; and a
/// series for each of the `kept` series with the most time, the rest summed as "other
/// (N tasks)" with the plural given. " per day" (or week, month, year) ends the title.
column_chart columns_by_date(const std::string& title, const std::vector<day_amount>& amounts,
                             std::size_t kept, const char* plural);
