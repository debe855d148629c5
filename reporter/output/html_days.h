#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reporter/output/chart_data.h"
#include "reporter/output/html_labels.h"
#include "reporter/output/html_spool.h"
#include "reporter/output/record_spool.h"
#include "reporter/report/report_output.h"
#include "reporter/report/row_order.h"

// The days of a daily report or of the system report as the page shows them, so that a long
// log stays readable and the page's memory does not grow with the log: the latest 366 days
// (counted back from the latest day shown) day by day, the days before them per month, in the
// order the report gives them; a block lists its rows in the order asked for, its 25 largest
// by time (or the first N that --top asks for) and one row "other (K tasks)" for the rest. The days
// of one month that follow one another make one month block. Where the latest day is known
// ahead, each block is settled as it ends; else the blocks that may be among the latest days
// are held, their rows in a queue that waits in temporary files beyond a few pieces.

/// A row of a block: a label of html_days, its runs, share of the block and time.
struct html_row {
  std::uint32_t label = 0;
  std::uint32_t runs = 0;
  double share = 0.0;
  hundredths time;
  run_costs costs;
};

/// One day block as the report gave it, or the days of a month put together.
struct html_block {
  std::uint32_t day = 0;  ///< a day block's day number
  std::int64_t days = 0;  ///< its days_from_civil count
  std::int64_t year = 0;  ///< a month block's year and month
  int month = 0;
  bool is_month = false;
  hundredths total;
  std::vector<html_row> rows;
};

/// Gathers the days of one report and writes its blocks into a table as they are settled.
class html_days {
 public:
  /// `table` receives the blocks, each a tbody (daily reports) or a row (system report).
  /// The blocks' rows come and are written in `order`; its top, when given, takes the place
  /// of the 25 largest rows.
  html_days(report_kind kind, html_spool& table, row_order order = {row_sort::time, 0})
      : kind_(kind), table_(table), order_(order) {}

  /// The latest day of the blocks to come, known from an earlier pass over the same runs:
  /// each block is then settled as it ends, none held back.
  void expect_latest(std::uint32_t day);
  void day_start(std::uint32_t day);
  void entry(const report_entry& entry) {
    this->entry(entry, html_labels::key_of(entry.program_name, entry.argument_string));
  }
  /// entry with the key of its label (html_labels::key_of).
  void entry(const report_entry& entry, const label_key& key);
  void day_end(hundredths total);
  /// A day of the system report.
  void system_day(std::uint32_t day, hundredths on_time);
  /// Writes the blocks still held; after it, the sentence and the chart can be had.
  void finish();

  bool any_day() const { return any_day_; }
  /// The sentences that tell how the blocks are shown, empty when every day is shown whole.
  std::string note() const;
  /// The section's chart, by day, week, month or year; once, after finish.
  column_chart chart();

 private:
  // Settles a block that may no longer be among the latest days.
  void settle_front();
  // Writes a block among the latest days, or adds it to its month.
  void settle(const html_block& block);
  // Adds a block to the month being put together, or writes that month and begins another.
  void add_to_month(const html_block& block);
  // The first block held, taken from the queue.
  const html_block& take_held();
  void write_month();
  // Puts the month's rows in the order asked for, as far as write_block shows it.
  void order_month_rows();
  void write_block(const html_block& block);
  // A row as the order compares it.
  report_entry entry_of(const html_row& row) const;

  report_kind kind_;
  html_spool& table_;
  row_order order_;
  bool task_ = false;
  bool any_day_ = false;
  // A day block held while it may be among the latest days; its rows wait in held_rows_.
  struct held_block {
    std::uint32_t day = 0;
    std::int64_t days = 0;
    hundredths total;
    std::size_t rows = 0;
  };

  html_block open_;                // the day block between day_start and day_end
  record_queue<held_block> held_;  // in their order
  record_queue<html_row> held_rows_;
  html_block taken_;           // the block that take_held took
  std::int64_t latest_ = 0;    // the latest day yet, as a days_from_civil count
  bool latest_known_ = false;  // latest_ is the latest of all blocks: none is held
  html_block month_;           // the month being put together, when it has a row or a day
  bool month_open_ = false;
  std::vector<std::uint32_t> month_row_;     // by merge key: 1 + its row in month_, or 0
  std::vector<std::uint32_t> month_places_;  // room for order_month_rows
  std::vector<html_row> month_ordered_;
  bool any_month_ = false;
  bool any_cut_ = false;

  html_labels labels_;
  date_columns columns_;
};
