#include "reporter/output/chart_data.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "reporter/count/calendar.h"
#include "reporter/output/export_text.h"

namespace {

std::string other_label(std::size_t count, const char* plural) {
  return "other (" + std::to_string(count) + " " + plural + ")";
}

// The first day of the column that holds a day: the day itself, the Monday of its ISO
// week, or the first of its month or year.
std::int64_t column_start(std::int64_t days, column_span span) {
  const civil_date date = civil_from_days(days);
  switch (span) {
    case column_span::day: return days;
    case column_span::week: return days - weekday_from_days(days);
    case column_span::month: return days_from_civil(date.year, date.month, 1);
    case column_span::year: return days_from_civil(date.year, 1, 1);
  }
  return days;
}

// The first day of the column after the one that begins on `start`.
std::int64_t next_column(std::int64_t start, column_span span) {
  const civil_date date = civil_from_days(start);
  switch (span) {
    case column_span::day: return start + 1;
    case column_span::week: return start + 7;
    case column_span::month: return days_from_civil(date.year, date.month + 1, 1);
    case column_span::year: return days_from_civil(date.year + 1, 1, 1);
  }
  return start + 1;
}

// The label of a column by its first day: 2026-03-05, 2026-W10, 2026-03 or 2026. An ISO week
// belongs to the year of its Thursday.
std::string column_label(std::int64_t start, column_span span) {
  const civil_date date = civil_from_days(start);
  const auto year = static_cast<long long>(date.year);
  char text[64];
  switch (span) {
    case column_span::day: return iso_date(date);
    case column_span::week: {
      const civil_date thursday = civil_from_days(start + 3);
      const std::int64_t week = (start + 3 - days_from_civil(thursday.year, 1, 1)) / 7 + 1;
      std::snprintf(text, sizeof text, "%04lld-W%02lld", static_cast<long long>(thursday.year),
                    static_cast<long long>(week));
      break;
    }
    case column_span::month: {
      std::string label = iso_date(date);
      label.resize(label.size() - 3);  // without the "-DD" of the day
      return label;
    }
    case column_span::year: std::snprintf(text, sizeof text, "%04lld", year); break;
  }
  return text;
}

const char* span_name(column_span span) {
  switch (span) {
    case column_span::day: return "day";
    case column_span::week: return "ISO week";
    case column_span::month: return "month";
    case column_span::year: return "year";
  }
  return "";
}

}  // namespace

std::vector<chart_bar> top_bars(std::vector<chart_bar> bars, std::size_t kept, const char* plural) {
  std::stable_sort(bars.begin(), bars.end(),
                   [](const chart_bar& a, const chart_bar& b) { return a.seconds > b.seconds; });
  if (bars.size() <= kept + 1) return bars;
  chart_bar other{other_label(bars.size() - kept, plural), 0.0, true};
  for (std::size_t i = kept; i < bars.size(); ++i) other.seconds += bars[i].seconds;
  bars.resize(kept);
  bars.push_back(other);
  return bars;
}

column_span span_of(std::int64_t first, std::int64_t last) {
  const std::int64_t span = last - first;
  if (span <= 366) return column_span::day;
  if (span <= 3 * 366) return column_span::week;
  if (span <= 30 * 366) return column_span::month;
  return column_span::year;
}

column_chart columns_by_date(const std::string& title, const std::vector<day_amount>& amounts,
                             std::size_t kept, const char* plural) {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::map<std::string, double> series_totals;
  for (std::size_t i = 0; i < amounts.size(); ++i) {
    const std::int64_t days = days_since_1970(amounts[i].day);
    first = i == 0 ? days : std::min(first, days);
    last = i == 0 ? days : std::max(last, days);
    series_totals[amounts[i].series] += amounts[i].seconds;
  }
  const column_span span = span_of(first, last);

  column_chart chart;
  chart.title = title + " per " + span_name(span);
  chart.axis_title = span_name(span);
  // Every column from the first to the last, so that the axis runs evenly through time;
  // years, which a damaged date may spread over millennia, only where there are amounts.
  std::map<std::int64_t, std::size_t> column_of;
  for (const day_amount& amount : amounts) {
    column_of[column_start(days_since_1970(amount.day), span)];
  }
  if (!column_of.empty() && span != column_span::year) {
    const std::int64_t end = column_of.rbegin()->first;
    for (std::int64_t start = column_of.begin()->first; start < end;
         start = next_column(start, span)) {
      column_of[start];
    }
  }
  for (auto& [start, index] : column_of) {
    index = chart.columns.size();
    chart.columns.push_back(column_label(start, span));
  }

  // The series by their totals, most first; those after `kept` go into "other".
  std::vector<chart_bar> ranked;
  for (const auto& [name, seconds] : series_totals) ranked.push_back({name, seconds, false});
  ranked = top_bars(std::move(ranked), kept, plural);
  std::map<std::string, std::size_t> series_of;
  for (const chart_bar& bar : ranked) {
    if (!bar.other) series_of[bar.label] = chart.series.size();
    chart.series.push_back(bar.label);
  }
  chart.last_series_is_other = !ranked.empty() && ranked.back().other;
  chart.seconds.assign(chart.series.size(), std::vector<double>(chart.columns.size(), 0.0));
  for (const day_amount& amount : amounts) {
    const auto found = series_of.find(amount.series);
    const std::size_t series = found != series_of.end() ? found->second : chart.series.size() - 1;
    chart.seconds[series][column_of[column_start(days_since_1970(amount.day), span)]] +=
        amount.seconds;
  }
  return chart;
}
