#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reporter/output/svg_chart.h"

// What the charts of the HTML page show: the entries with the most time, the rest summed,
// and the days put into columns of a day, a week, a month or a year.

/// The `kept` bars with the most seconds, most first, and the others summed in one grey
/// bar labelled "other (N programs)" with the plural given. When only one bar would be
/// left out, it is kept instead.
std::vector<chart_bar> top_bars(std::vector<chart_bar> bars, std::size_t kept, const char* plural);

/// What one column of a chart by date stands for.
enum class column_span { day, week, month, year };

/// The span for days that lie from `first` to `last` (days_from_civil counts): a day
/// for up to a year, an ISO week for up to three years, a month for up to thirty, a year
/// beyond.
column_span span_of(std::int64_t first, std::int64_t last);

/// The seconds of one series (a program, a task) on one day (a day number).
struct day_amount {
  std::uint32_t day = 0;
  std::string series;
  double seconds = 0.0;
};

/// A column for each day, week or month from the first amount to the last, or for each year
/// that has an amount, in calendar order; and a
/// series for each of the `kept` series with the most seconds, the rest summed as "other
/// (N tasks)" with the plural given. " per day" (or week, month, year) ends the title.
column_chart columns_by_date(const std::string& title, const std::vector<day_amount>& amounts,
                             std::size_t kept, const char* plural);
