/*
 * Gathers a daily report's days into table blocks: the latest days each get their own, and earlier
 * ones are merged into a block per month. A day is filled by day_start and entry, and day_end
 * either settles it at once, when the latest day is known beforehand, or queues it until a later
 * day shows that it belongs to a month. The code counts on days coming in calendar order, since
 * only one month is open at a time. finish writes what is still held or open, so note, which
 * reports what was merged or cut, belongs after it. The chart is fed separately, as entries
 * arrive.
 */
#include "reporter/output/html_days.h"

#include <algorithm>
#include <limits>

#include "reporter/count/calendar.h"
#include "reporter/count/report_shares.h"
#include "reporter/output/export_text.h"
#include "reporter/output/html_sections.h"
#include "reporter/read/folded_compare.h"

namespace {

// The latest days shown day by day, counted back from the latest day shown.
constexpr std::int64_t days_shown_whole = 366;
// The rows a block lists before it sums the rest as "other".
constexpr std::size_t rows_shown = 25;

}  // namespace

// Has to come before the first day_end: from then on days bypass the queue, and days already held
// would be written after them.
void html_days::expect_latest(std::uint32_t day) {
  latest_ = days_since_1970(day);
  latest_known_ = true;
}

void html_days::day_start(std::uint32_t day) {
  task_ = is_task_report(kind_);
  open_.rows.clear();
  open_.day = day;
  open_.days = days_since_1970(day);
}

void html_days::entry(const report_entry& entry, const label_key& key) {
  const std::uint32_t label = labels_.label_of(entry.program_name, entry.argument_string, key);
  open_.rows.push_back({label, entry.run_count, entry.share, entry.time, entry.costs});
  // Added here, before any merging or cutting, so the chart counts the entry by its own day even
  // if the table sums it into a month or an "other" row.
  columns_.add(open_.day, labels_.series(label), entry.time);
}

void html_days::day_end(hundredths total) {
  open_.total = total;
  if (latest_known_) {
    any_day_ = true;
    settle(open_);
    return;
  }
  // The first day replaces latest_ outright, as no earlier day has given it a meaning.
  latest_ = any_day_ ? std::max(latest_, open_.days) : open_.days;
  any_day_ = true;
  // The rows go into a queue of their own, and the count kept here tells take_held how many to pop
  // for this day. Both queues must therefore be pushed and popped in step.
  held_.push({open_.day, open_.days, open_.total, open_.rows.size()});
  for (const html_row& row : open_.rows) held_rows_.push(row);
  settle_front();
}

void html_days::system_day(std::uint32_t day, hundredths on_time) {
  day_start(day);
  // A system day has no rows, only a total; its chart amount goes to series 0, the one that
  // chart() names "on-time".
  columns_.add(day, 0, on_time);
  day_end(on_time);
}

void html_days::settle_front() {
  // With latest_ at 1000, days up to 634 go to their months and 635 to 1000, which are 366 days,
  // stay held. latest_ never falls here, so a day once merged could not have come back into the
  // range.
  while (!held_.empty() && held_.front().days <= latest_ - days_shown_whole) {
    add_to_month(take_held());
  }
}

// The block returned is taken_, reused by each call, so it is valid only until the next one.
const html_block& html_days::take_held() {
  const held_block held = held_.pop();
  taken_.day = held.day;
  taken_.days = held.days;
  taken_.total = held.total;
  taken_.rows.clear();
  for (std::size_t i = 0; i < held.rows; ++i) taken_.rows.push_back(held_rows_.pop());
  return taken_;
}

void html_days::add_to_month(const html_block& block) {
  any_month_ = true;
  const civil_date date = civil_from_days(block.days);
  if (!month_open_ || month_.year != date.year || month_.month != date.month) {
    // Another month has begun: the open one is written and emptied before its year and month are
    // replaced.
    write_month();
    month_.is_month = true;
    month_.year = date.year;
    month_.month = date.month;
    month_open_ = true;
  }
  month_.total += block.total;
  for (const html_row& row : block.rows) {
    const std::uint32_t key = labels_.merge_key(row.label);
    // Resized before the reference below is taken, since growing the vector would leave that
    // reference dangling.
    if (key >= month_row_.size()) month_row_.resize(labels_.merge_key_count(), 0);
    std::uint32_t& at = month_row_[key];
    // month_row_ holds a row's place plus one, 0 meaning that the key has no row in this month
    // yet. The third row added stores 3 and is found again at index 2.
    if (at == 0) {
      month_.rows.push_back({row.label, 0, 0.0, {}, {}});
      at = static_cast<std::uint32_t>(month_.rows.size());
    }
    html_row& into = month_.rows[at - 1];
    into.runs += row.runs;
    into.time += row.time;
    into.costs.add(row.costs);
  }
}

report_entry html_days::entry_of(const html_row& row) const {
  return {labels_.program(row.label),
          task_ ? labels_.arguments(row.label) : nullptr,
          row.runs,
          row.time,
          row.share,
          row.costs};
}

namespace {

// Whether the user and system seconds of the rows sum to the same in any order: so they do
// while no sum of them can reach the bounds at which a sum stops.
bool costs_sum_in_any_order(const std::vector<html_row>& rows) {
  constexpr std::uint64_t bound = std::numeric_limits<std::int64_t>::max();
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  for (const html_row& row : rows) {
    // Negated as unsigned, because the lowest int64 has no positive counterpart.
    const std::uint64_t u = row.costs.user_hundredths < 0
                                ? 0 - static_cast<std::uint64_t>(row.costs.user_hundredths)
                                : static_cast<std::uint64_t>(row.costs.user_hundredths);
    const std::uint64_t s = row.costs.system_hundredths < 0
                                ? 0 - static_cast<std::uint64_t>(row.costs.system_hundredths)
                                : static_cast<std::uint64_t>(row.costs.system_hundredths);
    // Tested before adding: both sums stay at or below the bound, so neither the subtractions nor
    // the additions can wrap.
    if (u > bound - user || s > bound - system) return false;
    user += u;
    system += s;
  }
  return true;
}

}  // namespace

void html_days::order_month_rows() {
  std::vector<html_row>& rows = month_.rows;
  const row_sort sort = order_.sort;
  // The times or the runs tell most rows apart without their names.
  const auto before = [&](const html_row& a, const html_row& b) {
    if (sort == row_sort::time && a.time != b.time) return a.time > b.time;
    if (sort == row_sort::runs && a.runs != b.runs) return a.runs > b.runs;
    return entry_before(sort, entry_of(a), entry_of(b));
  };
  if (sort == row_sort::classic) {
    // Without an order asked for, the program report's by name, as on every day.
    if (kind_ == report_kind::daily_programs) {
      std::stable_sort(rows.begin(), rows.end(), [&](const html_row& a, const html_row& b) {
        return folded_compare(labels_.program(a.label), labels_.program(b.label)) < 0;
      });
    }
    return;
  }
  // By time, a block shows its first rows and sums the rest in one row (write_block): only
  // those shown need their place, the rest come after them in any order where their sums
  // come out the same.
  const std::size_t shown = order_.top != 0 ? order_.top : rows_shown;
  // Must agree with the cut in write_block. Without --top, 26 rows are all listed, as an "other"
  // row for one would save nothing; 27 become 25 and an "other" of 2.
  const bool cut = order_.top != 0 ? rows.size() > shown : rows.size() > rows_shown + 1;
  if (sort != row_sort::time || !cut || !costs_sum_in_any_order(rows)) {
    std::stable_sort(rows.begin(), rows.end(), before);
    return;
  }
  // The rows' places break the ties, as the stable sort keeps them.
  std::vector<std::uint32_t>& places = month_places_;
  places.resize(rows.size());
  for (std::uint32_t i = 0; i < places.size(); ++i) places[i] = i;
  // nth_element and sort are not stable, so equal rows need this tie-break to come out as
  // stable_sort would leave them.
  const auto place_before = [&](std::uint32_t a, std::uint32_t b) {
    if (before(rows[a], rows[b])) return true;
    return !before(rows[b], rows[a]) && a < b;
  };
  const auto first_rest = places.begin() + static_cast<std::ptrdiff_t>(shown);
  std::nth_element(places.begin(), first_rest, places.end(), place_before);
  std::sort(places.begin(), first_rest, place_before);
  std::vector<html_row>& ordered = month_ordered_;
  ordered.clear();
  for (const std::uint32_t place : places) ordered.push_back(rows[place]);
  // Swapping hands the old storage to month_ordered_, to be used again for the next month.
  rows.swap(ordered);
}

void html_days::write_month() {
  if (!month_open_) return;
  // Shares have to wait until now, as the month's total is complete only when its last day has
  // been added.
  for (html_row& row : month_.rows) row.share = daily_share(row.time, month_.total);
  order_month_rows();
  write_block(month_);
  month_open_ = false;
  // Only the keys this month used are set back to 0, which spares clearing the whole table. It has
  // to happen while the rows still exist to name them.
  for (const html_row& row : month_.rows) month_row_[labels_.merge_key(row.label)] = 0;
  month_.rows.clear();
  month_.total = hundredths{};
}

void html_days::write_block(const html_block& block) {
  std::string& out = table_.text();
  const std::string heading =
      block.is_month ? month_heading(block.year, block.month) : day_heading(block.day);
  if (kind_ == report_kind::system_usage) {
    out += "<tr><td>" + heading + "</td>";
    append_duration_cell(out, block.total);
    out += "</tr>\n";
    table_.settle();
    return;
  }
  // The first rows that --top asks for; else the largest rows, by time and then by their
  // place, keep their place in the block.
  std::vector<bool> shown(block.rows.size(), true);
  const bool cut_at_top = order_.top != 0 && block.rows.size() > order_.top;
  if (cut_at_top) {
    for (std::size_t i = order_.top; i < shown.size(); ++i) shown[i] = false;
  } else if (order_.top == 0 && block.rows.size() > rows_shown + 1) {
    any_cut_ = true;
    std::vector<std::size_t> order(block.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Only the set of the 25 largest is needed, not their order, because the loop below goes
    // through the rows in block order. Equal times go to the earlier row, which for a month sorted
    // by time picks exactly its first 25.
    std::nth_element(order.begin(), order.begin() + rows_shown, order.end(),
                     [&](std::size_t a, std::size_t b) {
                       const hundredths ta = block.rows[a].time;
                       const hundredths tb = block.rows[b].time;
                       return ta != tb ? ta > tb : a < b;
                     });
    for (std::size_t i = rows_shown; i < order.size(); ++i) shown[order[i]] = false;
  }
  append_block_heading(out, heading, task_);
  html_row other;
  std::size_t left_out = 0;
  for (std::size_t i = 0; i < block.rows.size(); ++i) {
    const html_row& row = block.rows[i];
    if (shown[i]) {
      append_entry_row(out, labels_.program(row.label), labels_.arguments(row.label), row.runs,
                       row.time, row.share, row.costs, task_);
    } else {
      other.runs += row.runs;
      other.time += row.time;
      other.costs.add(row.costs);
      ++left_out;
    }
  }
  if (left_out != 0) {
    // The share is worked out from the summed time rather than by adding up the rows' shares.
    append_other_row(out, other_label(left_out, task_ ? "tasks" : "programs"), other.runs,
                     other.time, daily_share(other.time, block.total), other.costs, task_);
  }
  append_total_row(out, "Total usage", block.total, task_);
  out += "</tbody>\n";
  table_.settle();
}

void html_days::settle(const html_block& block) {
  if (block.days <= latest_ - days_shown_whole) {
    add_to_month(block);
  } else {
    // A day shown whole ends the merged months, so the open month is written first to keep the
    // table in calendar order.
    write_month();
    write_block(block);
  }
}

void html_days::finish() {
  while (!held_.empty()) settle(take_held());
  // Needed when no day shown whole came after the last merged one, since nothing else would then
  // have written the open month.
  write_month();
}

std::string html_days::note() const {
  std::string note;
  if (any_month_) {
    note += "The " + std::to_string(days_shown_whole) + " days up to " +
            iso_date(civil_from_days(latest_)) +
            " are shown day by day, the days before them per month.";
  }
  // any_cut_ is set only by the default limit of rows; a cut by --top adds no sentence here.
  if (any_cut_) {
    note += note.empty() ? "" : " ";
    note += "Each day or month lists its " + std::to_string(rows_shown) +
            " largest rows by time and one row \"other\" for the rest.";
  }
  return note;
}

// Call it once, after the last day, since columns_ gives up its stored amounts to the chart.
column_chart html_days::chart() {
  switch (kind_) {
    case report_kind::daily_tasks:
      return columns_.chart("Time by task", labels_.series_names(), 8, "tasks");
    case report_kind::daily_programs:
      return columns_.chart("Time by program", labels_.series_names(), 8, "programs");
    default: break;
  }
  return columns_.chart("System on-time", {"on-time"}, 1, "series");
}
