#include "reporter/output/chart_data.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>

#include "reporter/count/calendar.h"
#include "reporter/output/export_text.h"

std::string other_label(std::size_t count, const char* plural) {
  std::string word = plural;
  if (count == 1 && !word.empty() && word.back() == 's') word.pop_back();
  return "other (" + std::to_string(count) + " " + word + ")";
}

namespace {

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
                   [](const chart_bar& a, const chart_bar& b) { return a.time > b.time; });
  if (bars.size() <= kept + 1) return bars;
  chart_bar other{other_label(bars.size() - kept, plural), {}, true};
  for (std::size_t i = kept; i < bars.size(); ++i) other.time += bars[i].time;
  bars.resize(kept);
  bars.push_back(other);
  return bars;
}

void top_bars_kept::add(std::string label, hundredths time) {
  ++count_;
  const auto at =
      std::upper_bound(best_.begin(), best_.end(), time,
                       [](hundredths value, const chart_bar& bar) { return value > bar.time; });
  if (at == best_.end() && best_.size() > kept_) {
    rest_ += time;
    return;
  }
  best_.insert(at, {std::move(label), time, false});
  if (best_.size() > kept_ + 1) {
    rest_ += best_.back().time;
    best_.pop_back();
  }
}

void top_bars_kept::add_rest(std::size_t count, hundredths time) {
  count_ += count;
  rest_ += time;
  any_rest_ = true;
}

std::vector<chart_bar> top_bars_kept::bars(const char* plural) const {
  if (count_ <= kept_ + 1 && !any_rest_) return best_;
  const std::size_t shown = std::min(best_.size(), kept_);
  std::vector<chart_bar> bars(best_.begin(), best_.begin() + static_cast<std::ptrdiff_t>(shown));
  hundredths other = rest_;
  for (std::size_t i = shown; i < best_.size(); ++i) other += best_[i].time;
  bars.push_back({other_label(count_ - shown, plural), other, true});
  return bars;
}

column_span span_of(std::int64_t first, std::int64_t last) {
  const std::int64_t span = last - first;
  if (span <= 366) return column_span::day;
  if (span <= 3 * 366) return column_span::week;
  if (span <= 30 * 366) return column_span::month;
  return column_span::year;
}

namespace {

// The first day of the cell that holds a day while the days so far span `span`: the cell
// lies whole in the column of that span and of every coarser one. A week's days may fall in
// two months, so while the span is weeks a cell is the part of a week in one month.
std::int64_t cell_start(std::int64_t days, column_span span) {
  if (span != column_span::week) return column_start(days, span);
  return std::max(column_start(days, column_span::week), column_start(days, column_span::month));
}

}  // namespace

void date_columns::close_cell() {
  for (const std::uint32_t series : cell_series_) {
    cells_.put({cell_, cell_times_[series], series});
    cell_times_[series] = hundredths{};
    in_cell_[series] = false;
  }
  cell_series_.clear();
  cell_open_ = false;
}

void date_columns::add(std::uint32_t day, std::uint32_t series, hundredths time) {
  const std::int64_t days = days_since_1970(day);
  // The amounts of a day come one after another: the span and the cell change only with it.
  if (!cell_open_ || days != cell_day_) {
    first_ = any_ ? std::min(first_, days) : days;
    last_ = any_ ? std::max(last_, days) : days;
    any_ = true;
    span_ = span_of(first_, last_);
    const std::int64_t cell = cell_start(days, span_);
    if (!cell_open_ || cell != cell_) {
      close_cell();
      cell_ = cell;
      cell_open_ = true;
    }
    cell_day_ = days;
  }
  if (in_cell_.size() <= series) {
    in_cell_.resize(series + 1, false);
    cell_times_.resize(series + 1);
    series_times_.resize(series + 1);
  }
  if (!in_cell_[series]) {
    in_cell_[series] = true;
    cell_series_.push_back(series);
  }
  cell_times_[series] += time;
  series_times_[series] += time;
}

column_chart date_columns::chart(const std::string& title, const std::vector<std::string>& names,
                                 std::size_t kept, const char* plural) {
  close_cell();
  column_chart chart;
  chart.title = title + " per " + span_name(span_);
  chart.axis_title = span_name(span_);

  // The series by name, so that equal times rank in the order of their names.
  std::vector<std::uint32_t> by_name(series_times_.size());
  for (std::uint32_t s = 0; s < by_name.size(); ++s) by_name[s] = s;
  std::sort(by_name.begin(), by_name.end(),
            [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  std::vector<chart_bar> ranked;
  for (const std::uint32_t s : by_name) ranked.push_back({names[s], series_times_[s], false});
  ranked = top_bars(std::move(ranked), kept, plural);
  std::map<std::string, std::size_t> place_of;
  for (const chart_bar& bar : ranked) {
    if (!bar.other) place_of[bar.label] = chart.series.size();
    chart.series.push_back(bar.label);
  }
  chart.last_series_is_other = !ranked.empty() && ranked.back().other;
  std::vector<std::size_t> series_place(series_times_.size(), chart.series.size() - 1);
  for (std::uint32_t s = 0; s < series_place.size(); ++s) {
    const auto found = place_of.find(names[s]);
    if (found != place_of.end()) series_place[s] = found->second;
  }

  // The cells read back into their columns, the times of each column by place; the cells of
  // one column follow one another.
  std::map<std::int64_t, std::vector<hundredths>> column_times;
  std::int64_t last_cell = 0;
  std::int64_t last_start = 0;
  std::vector<hundredths>* last_column = nullptr;
  cells_.take_all([&](const cell_amount& amount) {
    if (last_column != nullptr && amount.cell == last_cell) {
      (*last_column)[series_place[amount.series]] += amount.time;
      return;
    }
    last_cell = amount.cell;
    const std::int64_t start = column_start(amount.cell, span_);
    if (last_column == nullptr || start != last_start) {
      last_start = start;
      last_column = &column_times[start];
      if (last_column->empty()) last_column->resize(chart.series.size());
    }
    (*last_column)[series_place[amount.series]] += amount.time;
  });

  // Every column from the first to the last, so that the axis runs evenly through time;
  // years, which a damaged date may spread over millennia, only where there are amounts.
  std::map<std::int64_t, std::size_t> column_of;
  for (const auto& column : column_times) column_of[column.first];
  if (any_ && span_ != column_span::year) {
    const std::int64_t end = column_start(last_, span_);
    for (std::int64_t start = column_start(first_, span_); start < end;
         start = next_column(start, span_)) {
      column_of[start];
    }
  }
  for (auto& [start, index] : column_of) {
    index = chart.columns.size();
    chart.columns.push_back(column_label(start, span_));
  }
  chart.times.assign(chart.series.size(), std::vector<hundredths>(chart.columns.size()));
  for (const auto& [start, times] : column_times) {
    const std::size_t column = column_of[start];
    for (std::size_t place = 0; place < times.size(); ++place) {
      chart.times[place][column] = times[place];
    }
  }
  return chart;
}

column_chart columns_by_date(const std::string& title, const std::vector<day_amount>& amounts,
                             std::size_t kept, const char* plural) {
  date_columns columns;
  std::unordered_map<std::string, std::uint32_t> number_of;
  std::vector<std::string> names;
  for (const day_amount& amount : amounts) {
    const auto [at, added] = number_of.try_emplace(amount.series, names.size());
    if (added) names.push_back(amount.series);
    columns.add(amount.day, at->second, amount.time);
  }
  return columns.chart(title, names, kept, plural);
}
